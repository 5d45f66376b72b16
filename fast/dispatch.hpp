// The one choice of instruction set for the fast kernels, detected once:
// the AVX-512 path (four- and eight-lane vectors, 32 registers) where the
// processor has AVX-512F, VL and DQ, else AVX2 where it has that, else the
// portable one (the same operations two at a time in SSE2). Every path
// gives the same results bit for bit; tests and benchmarks may force one.
// Kernels are compiled per path with target attributes (never FMA) and
// reached through the table of the path in use (instruction_sets.hpp).
#pragma once

// automatic picks the best the processor has; the others force a path
// (forcing one the processor lacks falls back to the best it has below it,
// down to portable).
enum class simd_path { automatic, portable, avx2, avx512 };

// Sets the path every later call of the fast kernels takes (tests and
// benchmarks; a run never calls it and stays on automatic).
void set_simd_path(simd_path path);

// The path the kernels take now: the one chosen, or the best the processor
// has, never one it lacks (never automatic).
simd_path simd_path_in_use();

// What the processor has, detected on the first call.
bool simd_avx2_available();
bool simd_avx512_available();
