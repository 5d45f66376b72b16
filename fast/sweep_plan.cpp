/*
 * Splits the m passes of a transform of 2^m entries into sweeps. The forward plan uses the fewest
 * sweeps of at most max_block_passes passes, with the longer sweeps last. The inverse plan starts
 * with the forward's last sweep and splits the rest the same way.
 */
#include "fast/sweep_plan.hpp"

#include <algorithm>

namespace fast {

namespace {

// passes[first .. first + count - 1] = total passes shared as evenly as
// they go, the longer sweeps last.
void share_passes(sweep_plan& plan, int first, int count, int total)
{
    for (int s = 0; s < count; ++s) {
        // The last total % count sweeps get one extra pass: total 19, count 4 gives 4, 5, 5, 5.
        plan.passes[first + s] = total / count + (count - 1 - s < total % count ? 1 : 0);
    }
}

int fewest_sweeps(int passes)
{
    return (passes + max_block_passes - 1) / max_block_passes;
}

}  // namespace

sweep_plan plan_sweeps(int m)
{
    sweep_plan plan{};
    plan.count = fewest_sweeps(m);
    share_passes(plan, 0, plan.count, m);
    return plan;
}

sweep_plan plan_inverse_sweeps(int m)
{
    const sweep_plan forward = plan_sweeps(m);
    sweep_plan plan{};
    plan.passes[0] = forward.passes[forward.count - 1];
    const int rest = m - plan.passes[0];
    const int sweeps = fewest_sweeps(rest);
    plan.count = 1 + sweeps;
    if (sweeps == 1) {
        plan.passes[1] = rest;
        return plan;
    }
    // For m = 19: the first sweep takes 5, leaving rest 14 over 3 sweeps; the last takes max(5, 5)
    // = 5, and the middle two share 9 as 4, 5.
    const int last = std::max(tile_column_bits, (rest + sweeps - 1) / sweeps);
    plan.passes[sweeps] = last;
    share_passes(plan, 1, sweeps - 1, rest - last);
    return plan;
}

}  // namespace fast
