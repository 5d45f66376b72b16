// The fast product: mul_elements_fft_reference (reference/fft_product.hpp)
// with the same roundings, bit for bit, in less time: every output is made
// by the same sequence of IEEE operations as in the literal transform, with
// tables built once per length, passes done in tiles that stay in the
// caches, several butterflies at a time in vectors, and the weighting, the
// pointwise product and the rounding folded into the first and last sweeps.
// The files and the path of one product: fast/README.md.
#pragma once

#include "fast/dispatch.hpp"

// Same contract and same result as mul_elements_fft_reference: out[0..2n-1]
// = a * b, normalized, out overlapping neither operand nor work; a and b
// may be the same array. Returns the rounding error. work: 6n doubles.
// n: a power of two, at least 2, at most fft_fast_max_length, the longest
// working length a run can have (a longer one would be handed to the
// reference).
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

// The instruction path the fast kernels take: dispatch.hpp (included for
// the kernels that still read it through this header).

// Whether the fast path is in use at length n (builds the tables for n):
// false if n is past fft_fast_max_length, or if the platform's cos/sin
// failed the symmetry check, in which case products of every length run
// the reference.
bool fft_fast_tables_usable(int n);

// For tests: the forward weight (cos, sin) of entry j at length n, and the
// forward twiddle of group i in a pass of b groups, as the fast product
// reads them (builds the tables they need). The inverse direction uses
// (cos, -sin) of the same entries.
void fft_fast_weight(int n, int j, double* c, double* s);
void fft_fast_twiddle(int b, int i, double* c, double* s);
