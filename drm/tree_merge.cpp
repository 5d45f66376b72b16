#include "drm/tree_merge.hpp"

#include "bignum/addition.hpp"
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "drm/level_parts.hpp"
#include "drm/tree_merge_side_by_side.hpp"

#include <cstdio>

namespace {

// The pairs the part claims, one at a time, in the scratch of the part
// (work_u's share takes the products, 4m + 1 doubles; the part's share of
// fft_work is the work area of its products and holds their kept
// transforms).
part_result merge_one_by_one(int m, const double* power, pair_runs& runs, int /*lanes*/,
                             const part_scratch& scratch)
{
    // P = P_L * (X^(m/4) * Q_R) + P_R * Q_L and Q = Q_L * Q_R. Each merged
    // window lies over its two input windows, so P_L, P_R, Q_L and Q_R are
    // all read before either is overwritten.
    //
    // The power of X takes part in the first product of every pair, Q_R
    // and Q_L in two products each: their transforms are made once and kept
    // while the operands stay unchanged. (The power's transform is the same
    // at this width in every step of an arctangent; saving it once per
    // width, 4 MB in all, and copying it back in later steps made whole
    // runs no faster.)
    constexpr int power_slot = 0;
    constexpr int right_den_slot = 1;
    constexpr int left_den_slot = 2;
    double* const u = scratch.u;
    const work_area work = scratch.fft;
    keep_transform(power, m, power_slot, work);
    part_result result{0.0, 0};
    for (int p = 0, units = 0; runs.next(1, p, units);) {
        const int k = 1 + 2 * m * p;
        const int j = k + m;
        keep_transform(drm_den + j, m, right_den_slot, work);
        double e1 = mul_elements_kept(power, power_slot, drm_den + j, right_den_slot, u + 1, m, work);
        if (u[m] != 0.0) {
            ++result.overflows;
        }
        double e2 = mul_elements_fft(drm_num + k, u + m + 1, u + 2 * m + 1, m, work.start);
        result.error = max3(result.error, e1, e2);

        keep_transform(drm_den + k, m, left_den_slot, work);
        e1 = mul_elements_kept(drm_num + j, no_kept_transform, drm_den + k, left_den_slot, u + 1, m,
                               work);
        add_elements(u + 1, u + 2 * m + 1, drm_num + k, 2 * m, +1);

        e2 = mul_elements_kept(drm_den + k, left_den_slot, drm_den + j, right_den_slot, u + 1, m,
                               work);
        copy_elements(u + 1, drm_den + k, 2 * m);
        result.error = max3(result.error, e1, e2);
    }
    return result;
}

// The line a merge prints when X^(m/4) * Q_R does not fit its m elements.
void print_window_overflow()
{
    std::printf(" ** Error Stop \n");
}

}  // namespace

double drm_merge_level(int m, int pairs, const double* power)
{
    const int lanes = batch_lanes(m);
    part_result level{0.0, 0};
    if (lanes > 0 && pairs >= lanes && pairs % lanes == 0) {
        level = merge_in_parts(m, power, pairs, lanes, lanes, merge_side_by_side);
    } else {
        level = merge_in_parts(m, power, pairs, 1, 0, merge_one_by_one);
    }
    for (int k = 0; k < level.overflows; ++k) {
        print_window_overflow();
    }
    return level.error;
}
