// arctan(1/x) for a positive integer x by DRM steps: each step of n/4
// consecutive terms of
//     arctan(1/x) = sum over k >= 0 of (-1)^k / ((2k + 1) x^(2k+1))
// merges its terms pairwise into one exact fraction P/Q over integer blocks
// (drm_num, drm_den; the levels of this product tree in tree_merge.hpp),
// then divides once, by Q times the running power of x, and adds the
// quotient into atan_sum. The powers of x^2 the tree and the running power
// take are the same in every step, and made once per arctangent
// (tree_powers.hpp). Works on the static arrays; not reentrant.
// n = fmt_size is a power of two of at least 8, and x*x must be exact in
// double precision. With guard elements the long numbers (the arctangent,
// the power of x, the divisor and the quotient) have n + guard elements,
// their products those of guard_product.hpp; the tree and its blocks, whole
// numbers, keep n elements.
#pragma once

// Leaves the sum of the first steps * n/4 terms in atan_sum (n + guard
// elements). Returns the largest rounding error of all its products.
double atan_inverse_drm(int x, int n, int steps, int guard = 0);

// One step: the next n/4 terms, continuing from next_odd and x_power, added
// into atan_sum, with the powers of x^2 that atan_inverse_drm made for this
// x and n (tree_powers.hpp). Returns the largest rounding error of the
// step, that of the powers' squarings included.
double drm_step(int n, int guard = 0);
