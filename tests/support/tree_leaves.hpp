// The leaves of an arctangent step's product tree, laid out as a step lays
// them out, and the exact blocks the tree must make of them, for the tests
// that run the tree's merge levels directly or a whole step.
#pragma once

#include <gmp.h>

// Terms c .. c + n/4 - 1 of arctan(1/x): term t (from 1) in the window of
// elements 4t-3 .. 4t of drm_num and drm_den, its sign and its odd
// denominator in the window's last element, the denominator's window
// normalized; the powers of X = x^2 made for x and n (tree_power(m),
// tree_powers.hpp).
void lay_out_leaves(long x, int n, long c);

// The block of the series terms c .. c + b - 1 of arctan(1/x), written out
// from the block invariant: Q = q(c) ... q(c+b-1) with q(k) = 2k + 1, and
// P = sum over i of (-1)^(c+i) X^(b-1-i) Q / q(c+i), X = x^2.
void exact_block(long x, long c, long b, mpz_t p, mpz_t q);
