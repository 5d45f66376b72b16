// The tree merge with its pairs side by side, for drm_merge_level
// (tree_merge.hpp) only.
#pragma once

class pair_runs;
struct part_result;
struct part_scratch;

// The pairs a part claims of a level of drm_merge_level(m, pairs, power)
// (in units of `lanes` pairs), with `lanes` pairs side by side, lanes =
// batch_lanes(m) > 0: the same products, sums and copies pair by pair, so
// the same windows and error bit for bit, and the count of pairs whose
// window overflowed. Its buffers lie in the scratch's share of fft_work.
part_result merge_side_by_side(int m, const double* power, pair_runs& runs, int lanes,
                               const part_scratch& scratch);
