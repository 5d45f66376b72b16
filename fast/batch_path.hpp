// The instruction path the batches run on: the one the fast product uses
// (fft_fast.hpp), asked at every call so that tests can switch it.
#pragma once

#include "fast/fft_fast.hpp"

// The AVX-512 encoding, on four lanes or eight.
inline bool batch_on_avx512()
{
    return fft_fast_path_in_use() == fft_fast_path::avx512;
}

// AVX2, on four lanes (neither: the portable code, on four lanes).
inline bool batch_on_avx2()
{
    return fft_fast_path_in_use() == fft_fast_path::avx2;
}
