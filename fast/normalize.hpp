// The fast carry normalization: normalize_elements_reference
// (long_number.hpp) with the same result bit for bit for every input, in a
// fraction of the time on long arrays. The default build's
// normalize_elements; every fast product ends with it.
#pragma once

// Same contract and same result as normalize_elements_reference. Takes the
// AVX2 path when the processor has it.
void fft_fast_normalize(double* a, int count);

// The same for an array known to hold only whole numbers below 2^50 in
// magnitude, a[0] not -0 (a fast product's outputs where its quick rounding
// took them all): the long path takes the steps on the total carry without
// checking the elements first.
void fft_fast_normalize_whole_within(double* a, int count);

// For tests: the same normalization on one instruction path (the AVX2 one
// falls back to the portable one on a processor without AVX2).
void fft_fast_normalize_portable(double* a, int count);
void fft_fast_normalize_avx2(double* a, int count);

// For tests: the largest magnitude of the elements (a[0] included) that
// the quick integer steps take at the radix element_radix; an array with
// a larger or fractional one takes the checked steps. Below 0 if the
// radix allows no quick steps.
double fft_fast_normalize_quick_limit();

// The layout of the blocks the fast path cuts an array into, for tests
// that aim at its edges: a block is fft_fast_normalize_chunks chunks of
// the same length, a multiple of 4 from fft_fast_normalize_shortest_chunk
// to fft_fast_normalize_longest_chunk elements. Elements 1 .. count-1 are
// cut into full blocks from the end of the array, then one shorter block
// if at least fft_fast_normalize_shortest_chunk elements per chunk are
// left; the rest, next to entry 0, are done one by one. (Below 12
// elements a chunk's repair costs about as much as the chunk.)
// Arrays with fewer than fft_fast_normalize_least_blocked elements after
// a[0] are not cut into blocks at all: they are checked all at once and
// done one by one with the shortest integer step (up to about 300
// elements that is faster than the blocks' repairs); so are the elements
// next to a[0] after the blocks.
inline constexpr int fft_fast_normalize_chunks = 16;
inline constexpr int fft_fast_normalize_shortest_chunk = 12;
inline constexpr int fft_fast_normalize_longest_chunk = 256;
inline constexpr int fft_fast_normalize_least_blocked = 320;
static_assert(fft_fast_normalize_least_blocked >=
              fft_fast_normalize_chunks * fft_fast_normalize_shortest_chunk);
