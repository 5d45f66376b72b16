#include "fast/dispatch.hpp"

namespace {

fft_fast_path chosen_path = fft_fast_path::automatic;

}  // namespace

void set_fft_fast_path(fft_fast_path path)
{
    chosen_path = path;
}

fft_fast_path fft_fast_path_in_use()
{
    const bool avx512 = fft_fast_avx512_available();
    const bool avx2 = fft_fast_avx2_available();
    switch (chosen_path) {
    case fft_fast_path::portable:
        return fft_fast_path::portable;
    case fft_fast_path::avx2:
        return avx2 ? fft_fast_path::avx2 : fft_fast_path::portable;
    case fft_fast_path::avx512:
    case fft_fast_path::automatic:
        break;
    }
    if (avx512) {
        return fft_fast_path::avx512;
    }
    return avx2 ? fft_fast_path::avx2 : fft_fast_path::portable;
}

bool fft_fast_avx2_available()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

bool fft_fast_avx512_available()
{
    static const bool available = __builtin_cpu_supports("avx2") &&
                                  __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512vl");
    return available;
}
