// One level of an arctangent step's product tree (atan_drm.hpp): the blocks
// of adjacent windows of drm_num and drm_den merged pairwise,
//     P = P_L * (X^(m/4) * Q_R) + P_R * Q_L,   Q = Q_L * Q_R,
// X = x^2. Each merged window lies over its two input windows. Works on the
// static arrays; not reentrant.
#pragma once

// Merges `pairs` pairs of adjacent windows of width m in drm_num and drm_den
// (from element 1 on) into windows of width 2m, with power = X^(m/4) in m
// elements (tree_powers.hpp; it must overlap neither work_u nor fft_work).
// Prints the window-overflow line when X^(m/4) * Q_R does not fit m
// elements, and goes on (the lines of a level come out together after it,
// as many as pairs overflowed). work_u[1..4m] and fft_work are its
// scratch. Where batch_lanes(m) (fft_multiply.hpp) divides the pairs, it
// runs them side by side; with two or more pairs (or batches), the threads
// share them out (level_parts.hpp); the results are the same. Returns the
// largest rounding error of the level.
double drm_merge_level(int m, int pairs, const double* power);
