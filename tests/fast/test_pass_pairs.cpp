// The pass plan of the short and batch transforms: at every length, the
// steps take every pass once and in order, one or two at a time (the one
// alone first), and write into the two buffers in turn so that the last
// step lands in the final one.
#include "fast/pass_pairs.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PassPairs, StepsCoverThePassesAndEndInTheFinalBuffer)
{
    for (int passes = 1; passes <= 20; ++passes) {
        const fast::pass_pairs plan = fast::pass_pairs_of(1 << passes);
        EXPECT_EQ(plan.passes, passes);
        EXPECT_EQ(plan.single_first, passes % 2 != 0) << passes << " passes";
        int next = 0;
        for (int s = 0; s < plan.steps; ++s) {
            EXPECT_EQ(plan.first_pass(s), next) << passes << " passes, step " << s;
            const int taken = plan.passes_of(s);
            EXPECT_EQ(taken, s == 0 && passes % 2 != 0 ? 1 : 2) << passes << " passes, step " << s;
            next += taken;
            if (s > 0) {
                EXPECT_NE(plan.into_final(s), plan.into_final(s - 1))
                    << passes << " passes, step " << s;
            }
        }
        EXPECT_EQ(next, passes);
        EXPECT_TRUE(plan.into_final(plan.steps - 1)) << passes << " passes";
    }
}

}  // namespace
