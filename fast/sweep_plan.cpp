#include "fast/sweep_plan.hpp"

namespace fast {

sweep_plan plan_sweeps(int m)
{
    sweep_plan plan{};
    if (m >= super_from) {
        plan.count = 2;
        plan.passes[0] = (m + 1) / 2;
        plan.passes[1] = m - plan.passes[0];
        return plan;
    }
    plan.count = (m + max_block_passes - 1) / max_block_passes;
    for (int s = 0; s < plan.count; ++s) {
        plan.passes[s] = m / plan.count + (plan.count - 1 - s < m % plan.count ? 1 : 0);
    }
    return plan;
}

sweep_plan plan_inverse_sweeps(int m)
{
    const sweep_plan forward = plan_sweeps(m);
    sweep_plan plan{};
    plan.passes[0] = forward.passes[forward.count - 1];
    const int rest = m - plan.passes[0];
    if (m >= super_from || rest <= max_block_passes) {
        plan.count = 2;
        plan.passes[1] = rest;
        return plan;
    }
    // rest is at most 2 * max_block_passes below super_from.
    plan.count = 3;
    plan.passes[2] = std::max(tile_column_bits, (rest + 1) / 2);
    plan.passes[1] = rest - plan.passes[2];
    return plan;
}

}  // namespace fast
