// The fast product: mul_elements_fft_reference (reference/fft_product.hpp)
// with the same roundings, bit for bit, in less time: every output is made
// by the same sequence of IEEE operations as in the literal transform, with
// tables built once per length, passes done in tiles that stay in the
// caches, several butterflies at a time in vectors, and the weighting, the
// pointwise product and the rounding folded into the first and last sweeps.
// The files and the path of one product: fast/README.md.
#pragma once

// Same contract and same result as mul_elements_fft_reference: out[0..2n-1]
// = a * b, normalized, out overlapping neither operand nor work; a and b
// may be the same array. Returns the rounding error. work: 6n doubles.
// n: a power of two, at least 2, at most fft_fast_max_length, the longest
// working length a run can have. A longer one, and every length where the
// platform's cos/sin failed the tables' symmetry check (tables.hpp), is
// handed to the reference. The instruction path it takes: dispatch.hpp.
double mul_elements_fft_fast(const double* a, const double* b, double* out, int n, double* work);

// Kept transforms (mul_elements_kept in fft_multiply.hpp): the forward
// transform of the n-element array a, kept in slot `slot` of the work area
// work (work_doubles doubles), and a product that reads either operand's
// transform from its slot (slot fft_fast_no_slot: made afresh), with the
// result of mul_elements_fft_reference bit for bit. The slots lie past the
// part of the area a product of length n uses, and
// fft_fast_kept_slots(n, work_doubles) of them fit; any other slot number
// counts as fft_fast_no_slot (keeping into it does nothing, a product
// reading it transforms that operand afresh). Where the fast path does not
// run at length n, keeping does nothing and the product is the reference's.
inline constexpr int fft_fast_no_slot = -1;
int fft_fast_kept_slots(int n, int work_doubles);
void fft_fast_keep_transform(const double* a, int n, int slot, double* work, int work_doubles);
double mul_elements_fft_fast_kept(const double* a, int a_slot, const double* b, int b_slot,
                                  double* out, int n, double* work, int work_doubles);

// The longest transform the tables hold: max_working_length (long_number.hpp).
int fft_fast_max_length();
