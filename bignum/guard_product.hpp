// Products of long numbers of n + g elements at the transform length of n:
// n = fmt_size, a power of two, and g a few guard elements past it. The
// product of the first n elements of each operand comes from the FFT
// (fft_multiply.hpp); the g trailing elements of each operand times the
// other's elements, 2gn element products in all, are added to it exactly
// in doubles, and the whole is normalized together. The result is the
// exact product of the two (n + g)-element numbers whenever the FFT part
// is exact, at the cost of the n-element transform and two thin strips.
//
// Exactness of the strips: an output position receives at most 2g element
// products. Balanced elements are at most R/2, a leading element a few R;
// with R below 2^19 and g at most max_guard_elements every sum stays far
// below 2^53.
#pragma once

#include "bignum/fft_multiply.hpp"

// out[0..2(n+g)-1] = the product of the element arrays a and b (n + g
// elements each), carry-normalized with out[0] absorbing the final carry.
// g = 0 is mul_elements_fft itself. out must overlap neither operand nor
// work. Returns the rounding error of the FFT part.
double mul_elements_guarded(const double* a, const double* b, double* out, int n, int g, double* work);

// out = p * q as a long number of 2(n + g) elements (2(n + g) + 1 doubles):
// exponent e_p + e_q, leading zero elements stripped. Reads the exponent
// and elements 1..n+g of each operand. g = 0 is mul_long itself.
double mul_long_guarded(const double* p, const double* q, double* out, int n, int g, double* work);

// mul_long_guarded with kept transforms of elements 1..n of p and q
// (mul_long_kept in fft_multiply.hpp); g = 0 is mul_long_kept itself.
double mul_long_guarded_kept(const double* p, int p_slot, const double* q, int q_slot, double* out, int n,
                             int g, work_area work);

// Completes the product of the (n + g)-element arrays a and b in out, where
// out[0..2n-1] holds the normalized product of their first n elements (as
// mul_elements_fft leaves it): sets out[2n..2(n+g)-1] to zero, adds the
// strips a[n..n+g-1] x b[0..n+g-1] and b[n..n+g-1] x a[0..n-1] at their
// positions and normalizes. Nothing happens for g <= 0.
void add_guard_strips(const double* a, const double* b, double* out, int n, int g);
