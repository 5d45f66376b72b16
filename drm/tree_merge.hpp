// One level of an arctangent step's product tree (atan_drm.hpp): the blocks
// of adjacent windows of drm_num and drm_den merged pairwise,
//     P = P_L * (X^(m/4) * Q_R) + P_R * Q_L,   Q = Q_L * Q_R,
// and the power of X = x^2 in work_t squared. Each merged window lies over
// its two input windows. Works on the static arrays; not reentrant.
#pragma once

// Merges `pairs` pairs of adjacent windows of width m in drm_num and drm_den
// (from element 1 on) into windows of width 2m, then squares the power of
// x^2 in work_t[1..m] into work_t[1..2m]. Prints the window-overflow line
// when X^(m/4) * Q_R does not fit m elements, and goes on (the lines of a
// level come out together after it, as many as pairs overflowed).
// work_u[1..4m] and fft_work are its scratch. Where batch_lanes(m)
// (fft_multiply.hpp) divides the pairs, it runs them side by side; with
// two or more pairs (or batches), the threads share them out
// (level_parts.hpp); the results are the same. Returns the largest
// rounding error of the level.
double drm_merge_level(int m, int pairs);
