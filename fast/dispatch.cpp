/*
 * Keeps the requested path in a file-level variable and resolves it against cached processor
 * features each time simd_path_in_use is called, so a later set_simd_path applies to the next
 * kernel call.
 */
#include "fast/dispatch.hpp"

namespace {

simd_path chosen_path = simd_path::automatic;

}  // namespace

void set_simd_path(simd_path path)
{
    chosen_path = path;
}

simd_path simd_path_in_use()
{
    const bool avx512 = simd_avx512_available();
    const bool avx2 = simd_avx2_available();
    switch (chosen_path) {
    case simd_path::portable:
        return simd_path::portable;
    case simd_path::avx2:
        return avx2 ? simd_path::avx2 : simd_path::portable;
    // A forced avx512 shares automatic's choice: AVX-512 if present, else AVX2, else portable.
    case simd_path::avx512:
    case simd_path::automatic:
        break;
    }
    if (avx512) {
        return simd_path::avx512;
    }
    return avx2 ? simd_path::avx2 : simd_path::portable;
}

bool simd_avx2_available()
{
    // Detected once; the static keeps the answer for later calls.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

bool simd_avx512_available()
{
    // Every feature the AVX-512 kernels are compiled for.
    static const bool available =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    return available;
}
