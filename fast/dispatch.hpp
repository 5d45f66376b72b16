// The one choice of instruction set for the fast kernels, made once: the
// AVX-512 path (four- and eight-lane vectors, 32 registers) where the
// processor has AVX-512F and VL, else AVX2 where it has that, else the
// portable one (the same operations two at a time in SSE2). Every path
// gives the same results bit for bit; tests and benchmarks may force one.
#pragma once

// automatic picks the best the processor has; the others force a path
// (forcing one the processor lacks falls back to the best it has below it,
// down to portable).
enum class fft_fast_path { automatic, portable, avx2, avx512 };
void set_fft_fast_path(fft_fast_path path);
// The path the kernels take now: the one chosen, or the best the processor
// has, never one it lacks (never automatic).
fft_fast_path fft_fast_path_in_use();
bool fft_fast_avx2_available();
bool fft_fast_avx512_available();
