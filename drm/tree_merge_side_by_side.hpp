// The tree merge with its pairs side by side, for drm_merge_level
// (tree_merge.hpp) only.
#pragma once

#include <cstdio>

// drm_merge_level(m, pairs) with `lanes` pairs side by side, lanes =
// batch_lanes(m) > 0 and pairs a multiple of lanes: the same products, sums
// and copies pair by pair, so the same windows, power, error and console
// lines, bit for bit. Its buffers lie in fft_work; work_u[1..m] takes the
// copy of the power for the squaring.
double merge_level_side_by_side(int m, int pairs, int lanes);

// The line a merge prints when X^(m/4) * Q_R does not fit its m elements.
inline void print_window_overflow()
{
    std::printf(" ** Error Stop \n");
}
