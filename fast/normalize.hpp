// The fast carry normalization: normalize_elements_reference
// (long_number.hpp) with the same result bit for bit for every input, in a
// fraction of the time on long arrays. The default build's
// normalize_elements; every fast product ends with it.
//
// Arrays whose elements (a[0] included) are all whole and at most
// total_carry_limit (2^50, total_carry.hpp) in magnitude, a[0] not -0, at
// a whole radix from 3 to 2^32, take the steps on the total carry (short
// arrays only up to the quick steps' limit, radix_facts.hpp); every other
// input goes to normalize_elements_reference itself.
#pragma once

// Same contract and same result as normalize_elements_reference, on the
// instruction path in use (dispatch.hpp).
void normalize_elements_fast(double* a, int count);

// The same for an array known to hold only whole numbers of magnitude at
// most 2^50, a[0] not -0 (a fast product's outputs where its quick
// rounding took them all): the steps on the total carry without checking
// the elements first.
void normalize_elements_fast_within(double* a, int count);

// The layout of the blocks the fast path cuts an array into, for tests
// that aim at its edges: a block is fast_normalize_chunks chunks of
// the same length, a multiple of 4 from fast_normalize_shortest_chunk
// to fast_normalize_longest_chunk elements. Elements 1 .. count-1 are
// cut into full blocks from the end of the array, then one shorter block
// if at least fast_normalize_shortest_chunk elements per chunk are
// left; the rest, next to entry 0, are done one by one. (Below 12
// elements a chunk's repair costs about as much as the chunk.)
// Arrays with fewer than fast_normalize_least_blocked elements after
// a[0] are not cut into blocks at all: they are done one by one with the
// quick steps (up to about 300 elements that is faster than the blocks'
// repairs).
inline constexpr int fast_normalize_chunks = 16;
inline constexpr int fast_normalize_shortest_chunk = 12;
inline constexpr int fast_normalize_longest_chunk = 256;
inline constexpr int fast_normalize_least_blocked = 320;
static_assert(fast_normalize_least_blocked >=
              fast_normalize_chunks * fast_normalize_shortest_chunk);
