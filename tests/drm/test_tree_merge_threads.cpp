// Whole product trees of an arctangent step with one to four threads: the
// levels' pairs (and batches) shared among the threads, the top levels'
// products shared by tiles. Every level's windows, error and console, and
// the powers of X, are those of one thread, bit for bit, the
// window-overflow lines included.
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "drm/tree_merge.hpp"
#include "drm/tree_powers.hpp"
#include "support/digit_globals.hpp"
#include "support/exact_doubles.hpp"
#include "support/thread_counts.hpp"
#include "support/tree_leaves.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct tree_result {
    std::vector<double> num;
    std::vector<double> den;
    std::vector<double> power;
    std::vector<double> errors;  // level by level
    std::string console;
};

// The leaves of terms c .. of arctan(1/x) over n elements merged level by
// level up to the single block, and the last power; at level m ==
// overflow_m the power is too large for its windows (X = R^3 / 2), so that
// pairs overflow.
tree_result whole_tree(long x, int n, long c, int overflow_m)
{
    lay_out_leaves(x, n, c);
    tree_result r;
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    int pairs = n / 8;
    for (int m = 4; pairs >= 1; m *= 2, pairs /= 2) {
        std::vector<double> too_large(static_cast<std::size_t>(m), 0.0);
        too_large[0] = element_radix / 2;
        const double* const power = m == overflow_m ? too_large.data() : tree_power(m);
        r.errors.push_back(drm_merge_level(m, pairs, power));
    }
    std::fflush(stdout);
    r.console = ::testing::internal::GetCapturedStdout();
    r.num.assign(drm_num + 1, drm_num + 1 + n);
    r.den.assign(drm_den + 1, drm_den + 1 + n);
    r.power.assign(tree_power(n), tree_power(n) + n);
    return r;
}

using TreeThreadsTest = ThreadCountTest;

TEST_F(TreeThreadsTest, EveryLevelAsWithOneThread)
{
    struct tree_case {
        double radix;
        long x;
        long c;
        int n;
        int overflow_m;  // 0: none
    };
    // n = 2^16: side-by-side levels up to m = 512, short products at 1024,
    // long ones from 2048, two pairs at m = 2^13 and one at 2^14, whose
    // products are split by tiles. 2^12 elements: a small tree whose
    // levels have fewer pairs than threads sooner. Overflows at a
    // side-by-side level and at a pair-by-pair one, every pair's line.
    const tree_case cases[] = {
        {100000.0, 239, 0, 1 << 16, 0},
        {456976.0, 57, 64, 1 << 12, 0},
        {19683.0, 18, 8, 1 << 12, 64},
        {100000.0, 5, 0, 1 << 13, 2048},
    };
    for (const tree_case& tc : cases) {
        SCOPED_TRACE(testing::Message() << "R = " << tc.radix << ", x = " << tc.x << ", n = " << tc.n);
        use_digits(tc.radix, true);
        set_thread_count(1);
        const tree_result want = whole_tree(tc.x, tc.n, tc.c, tc.overflow_m);
        if (tc.overflow_m > 0) {
            EXPECT_NE(want.console.find(" ** Error Stop \n"), std::string::npos);
        } else {
            EXPECT_EQ(want.console, "");
        }
        for (const int count : thread_counts) {
            SCOPED_TRACE(testing::Message() << count << " threads");
            set_thread_count(count);
            const tree_result got = whole_tree(tc.x, tc.n, tc.c, tc.overflow_m);
            EXPECT_EQ(first_difference(got.num, want.num), "") << "numerators";
            EXPECT_EQ(first_difference(got.den, want.den), "") << "denominators";
            EXPECT_EQ(first_difference(got.power, want.power), "") << "power";
            ASSERT_EQ(got.errors.size(), want.errors.size());
            for (std::size_t level = 0; level < want.errors.size(); ++level) {
                EXPECT_EQ(bits(got.errors[level]), bits(want.errors[level])) << "level " << level;
            }
            EXPECT_EQ(got.console, want.console);
        }
    }
}

}  // namespace
