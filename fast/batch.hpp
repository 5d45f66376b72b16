// Products side by side: a batch runs `lanes` products of the same length n
// at once, product k in lane k of every vector, so that each lane goes
// through exactly the operations of mul_elements_fft_reference
// (fft_multiply.hpp) on its own operands, with the same tables (the shared
// ones of tables.hpp, built with the reference's own expressions), and so
// gives its results bit for bit. The product tree of the arctangent has
// thousands of short products per level, all of one length; side by side
// they need no shuffles and their loop and call overhead is shared.
//
// Batch arrays. A batch array of `count` entries holds entry t of lane k at
// [t * lanes + k]. A batch transform of length n is two batch arrays of n
// entries, the real parts and then the imaginary parts: 2 * n * lanes
// doubles.
//
// Every routine takes the batch's lanes, 4, or 8 where the AVX-512 path is
// in use, and n, a power of two from 2 to fft_batch_max_length, and runs
// on the instruction path in use (the kernel table, instruction_sets.hpp).
//
// batch_transform.cpp: the passes, the forward transform, the product, the
// sum and the scatter (their tables: tables.hpp). batch_normalize.cpp: the
// normalization of the lanes.
#pragma once

// The products a batch of length-n products runs at once on the
// instruction path in use: eight on the AVX-512 path (one vector of eight
// doubles per entry) up to fft_batch_eight_lane_max_length, four elsewhere;
// 0 (no batches) past fft_batch_max_length or where the tables are not
// usable (tables_ready, tables.hpp).
int fft_batch_lanes(int n);

// The longest length batched eight at a time: past it the doubled buffers
// cost more than the halved instructions save.
inline constexpr int fft_batch_eight_lane_max_length = 512;

// The most lanes a batch has.
inline constexpr int fft_batch_max_lanes = 8;

// The longest length the program runs in batches. A batch's buffers grow
// with the lanes and leave the first-level cache from 256 elements on: a
// tree level of 512-element products is still a little faster side by side
// than one by one with the tiled transforms of fft_fast.hpp, a level of
// 1024-element ones already slower.
inline constexpr int fft_batch_max_length = 512;

// Lane k of dst = the forward weighted transform of the element array
// a + k * stride (n elements; stride 0 puts the same array in every lane).
// scratch: 2 * n * lanes doubles, overlapping neither a nor dst.
void fft_batch_forward(int lanes, const double* a, int stride, int n, double* dst, double* scratch);

// The same for operands given as a batch array of n entries.
void fft_batch_forward_batch(int lanes, const double* a, int n, double* dst, double* scratch);

// out = for each lane, the 2n product coefficients of the operands whose
// transforms are x (the first operand's) and y, rounded, in the order
// mul_elements_fft leaves them before its normalization (out[0] = 0, then
// the coefficients most significant first): a batch array of 2n entries.
// Returns the largest rounding error of all lanes; within tells whether
// every entry of out is whole and below 2^50 in magnitude, as the quick
// rounding found (see fft_batch_normalize_each). scratch: 2 * n * lanes
// doubles; x and y are not changed and may be the same; out and scratch
// overlap neither them nor each other.
double fft_batch_product(int lanes, const double* x, const double* y, int n, double* out,
                         double* scratch, bool& within);

// Each lane of the batch arrays a[0..arrays-1] (count entries each, at most
// 2 * fft_batch_max_length, no two arrays overlapping) normalized as
// normalize_elements_reference normalizes one array, in the form
// digit_mode selects, the arrays' carry chains interleaved: with the steps
// on the total carry (total_carry.hpp) where every entry is whole and at
// most 2^50 in magnitude and no lane's entry 0 is -0, else lane by lane
// with normalize_elements_reference itself. within: the caller knows every
// entry to be whole and at most 2^50 in magnitude, and no lane's entry 0 to
// be -0 (the outputs of products that reported within), which spares the
// check.
void fft_batch_normalize_each(int lanes, double* const* a, int arrays, int count, bool within);

// c = a + b entry by entry over a batch array of count entries (c may be a
// or b).
void fft_batch_add(int lanes, const double* a, const double* b, double* c, int count);

// dst + k * stride receives the count entries of lane k of the batch array a.
void fft_batch_scatter(int lanes, const double* a, int count, double* dst, int stride);
