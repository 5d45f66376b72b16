// The merge levels of the arctangent's tree run side by side, checked
// against the same levels one pair at a time: the same windows, the same
// error bit for bit and the same console, including the window-overflow
// line of every pair.
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "drm/tree_merge.hpp"
#include "drm/tree_powers.hpp"
#include "support/digit_globals.hpp"
#include "support/exact_doubles.hpp"
#include "support/tree_leaves.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct level_result {
    std::vector<double> num;
    std::vector<double> den;
    double error;
    std::string console;
};

level_result run_level(int m, int pairs, int n, const double* power)
{
    level_result r;
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    r.error = drm_merge_level(m, pairs, power);
    std::fflush(stdout);
    r.console = ::testing::internal::GetCapturedStdout();
    r.num.assign(drm_num + 1, drm_num + 1 + n);
    r.den.assign(drm_den + 1, drm_den + 1 + n);
    return r;
}

// The same level one product at a time: the level with a single pair run
// once per pair, on a copy whose other windows do not matter.
level_result level_one_by_one(int m, int pairs, int n, const double* power)
{
    const std::vector<double> num(drm_num + 1, drm_num + 1 + n);
    const std::vector<double> den(drm_den + 1, drm_den + 1 + n);
    level_result r;
    r.error = 0.0;
    for (int p = 0; p < pairs; ++p) {
        fill_elements(0, drm_num + 1, n);
        fill_elements(0, drm_den + 1, n);
        copy_elements(num.data() + 2 * m * p, drm_num + 1, 2 * m);
        copy_elements(den.data() + 2 * m * p, drm_den + 1, 2 * m);
        const level_result one = run_level(m, 1, 2 * m, power);
        r.error = max2(r.error, one.error);
        r.console += one.console;
        r.num.insert(r.num.end(), one.num.begin(), one.num.end());
        r.den.insert(r.den.end(), one.den.begin(), one.den.end());
    }
    return r;
}

class MergeSideBySideTest : public DigitGlobalsTest {};

// Levels of the tree with enough pairs to run side by side give the windows,
// the error and the console of the same pairs merged one at a time,
// including the window-overflow line of every pair.
TEST_F(MergeSideBySideTest, SameWindowsAsOnePairAtATime)
{
    struct level_case {
        double radix;
        long x;
        long c;
        int n;
        int m;
        bool overflow;
    };
    const level_case cases[] = {
        {100000.0, 5, 0, 64, 4, false},
        {100000.0, 239, 24992, 256, 8, false},
        {19683.0, 110443, 131072, 1024, 16, false},
        {456976.0, 57, 64, 4096, 64, false},
        {100000.0, 5, 0, 64, 4, true},
    };
    for (const level_case& c : cases) {
        SCOPED_TRACE("R = " + std::to_string(c.radix) + ", x = " + std::to_string(c.x) +
                     ", m = " + std::to_string(c.m));
        use_digits(c.radix, true);
        lay_out_leaves(c.x, c.n, c.c);
        // Earlier levels one by one, so that the level under test starts
        // from real blocks.
        int pairs = c.n / 8;
        for (int m = 4; m < c.m; m *= 2, pairs /= 2) {
            drm_merge_level(m, pairs, tree_power(m));
        }
        ASSERT_GE(pairs, batch_lanes(c.m));
        std::vector<double> power(tree_power(c.m), tree_power(c.m) + c.m);
        if (c.overflow) {
            power[0] = 50000.0;  // X = R^3 / 2: X * Q_R overflows every window
            power[3] = 0.0;
        }
        const std::vector<double> num(drm_num + 1, drm_num + 1 + c.n);
        const std::vector<double> den(drm_den + 1, drm_den + 1 + c.n);
        const level_result side_by_side = run_level(c.m, pairs, c.n, power.data());
        copy_elements(num.data(), drm_num + 1, c.n);
        copy_elements(den.data(), drm_den + 1, c.n);
        const level_result one_by_one = level_one_by_one(c.m, pairs, c.n, power.data());
        EXPECT_EQ(first_difference(side_by_side.num, one_by_one.num), "") << "numerators";
        EXPECT_EQ(first_difference(side_by_side.den, one_by_one.den), "") << "denominators";
        EXPECT_EQ(bits(side_by_side.error), bits(one_by_one.error));
        EXPECT_EQ(side_by_side.console, one_by_one.console);
        std::string lines;
        for (int p = 0; p < pairs; ++p) {
            lines += " ** Error Stop \n";
        }
        EXPECT_EQ(side_by_side.console, c.overflow ? lines : "");
    }
}

}  // namespace
