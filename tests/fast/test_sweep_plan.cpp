// The cut of every long transform into sweeps keeps what the sweeps rely
// on: the passes add up, every sweep has what its tiles need (at least two
// passes, at most a tile's), every sweep but the last leaves tile_columns
// values of J, the last has tile_columns groups, and the inverse's first
// sweep takes as many passes as the forward's last (the fused sweep runs
// both on one tile); and each transform sweeps over its data as few times
// as the tiles allow.
#include "fast/sweep_plan.hpp"
#include "fast/tables.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace {

void check_plan(const fast::sweep_plan& plan, int m, int fewest_passes, const char* which)
{
    SCOPED_TRACE(std::string(which) + ", m = " + std::to_string(m));
    ASSERT_GE(plan.count, 2);
    ASSERT_LE(plan.count, 8);
    int total = 0;
    for (int s = 0; s < plan.count; ++s) {
        const int q = plan.passes[s];
        EXPECT_GE(q, fewest_passes) << "sweep " << s;
        EXPECT_LE(q, fast::max_block_passes) << "sweep " << s;
        total += q;
    }
    EXPECT_EQ(total, m);
    const int last = plan.passes[plan.count - 1];
    EXPECT_GE(last, fast::tile_column_bits) << "J left to the sweeps before the last";
    EXPECT_GE(m - last, fast::tile_column_bits) << "groups of the last sweep";
}

TEST(SweepPlan, EveryLongLengthIsCutAsTheSweepsNeed)
{
    const int shortest = std::countr_zero(static_cast<unsigned>(fast::blocked_from));
    for (int m = shortest; m <= fast::longest_transform_passes; ++m) {
        const fast::sweep_plan forward = fast::plan_sweeps(m);
        const fast::sweep_plan inverse = fast::plan_inverse_sweeps(m);
        check_plan(forward, m, 4, "forward");
        check_plan(inverse, m, 2, "inverse");
        EXPECT_EQ(inverse.passes[0], forward.passes[forward.count - 1]) << "m = " << m;
        const auto fewest = [](int passes) {
            return (passes + fast::max_block_passes - 1) / fast::max_block_passes;
        };
        EXPECT_EQ(forward.count, fewest(m)) << "m = " << m;
        EXPECT_EQ(inverse.count, 1 + fewest(m - inverse.passes[0])) << "m = " << m;
    }
}

}  // namespace
