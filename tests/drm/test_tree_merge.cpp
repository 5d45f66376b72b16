// The merge levels of the arctangent's product tree: the worked example of
// x = 5, n = 8 value for value, the blocks and the powers checked exactly
// against the series at every level, and the window-overflow line.
#include "bignum/long_number.hpp"
#include "drm/tree_merge.hpp"
#include "drm/tree_powers.hpp"
#include "support/digit_globals.hpp"
#include "support/element_arrays.hpp"
#include "support/gmp_values.hpp"
#include "support/reference.hpp"
#include "support/tree_leaves.hpp"

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Elements = std::vector<double>;

Elements snapshot(const double* a, int count)
{
    return Elements(a, a + count);
}

// m elements: zeros, then the given trailing ones.
Elements window(const Elements& trailing, int m)
{
    Elements w(static_cast<std::size_t>(m), 0.0);
    for (std::size_t i = 0; i < trailing.size(); ++i) {
        w[m - trailing.size() + i] = trailing[i];
    }
    return w;
}

// Runs one merge level with the power given (the kept X^(m/4) unless
// named) and returns what it printed.
std::string merge_level(int m, int pairs, const double* power = nullptr)
{
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    drm_merge_level(m, pairs, power != nullptr ? power : tree_power(m));
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

class TreeMergeTest : public DigitGlobalsTest {
protected:
    void SetUp() override
    {
        DigitGlobalsTest::SetUp();
        use_digits(100000.0, true);
    }
};

TEST_F(TreeMergeTest, WorkedExampleLeavesAndMerge)
{
    const int n = 8;
    lay_out_leaves(5, n, 0);
    EXPECT_ENTRIES(snapshot(drm_num + 1, n), Elements({0, 0, 0, 1, 0, 0, 0, -1}));
    EXPECT_ENTRIES(snapshot(drm_den + 1, n), Elements({0, 0, 0, 1, 0, 0, 0, 3}));
    EXPECT_ENTRIES(snapshot(tree_power(4), 4), Elements({0, 0, 0, 25}));
    EXPECT_ENTRIES(snapshot(tree_power(8), n), window({625}, 8));

    EXPECT_EQ(merge_level(4, 1), "");
    // P_L * (X * Q_R) = 1 * 75 stays behind in work_u[9..16].
    EXPECT_ENTRIES(snapshot(work_u + 9, 8), window({75}, 8));
    EXPECT_ENTRIES(snapshot(drm_num + 1, n), window({74}, 8));
    EXPECT_ENTRIES(snapshot(drm_den + 1, n), window({3}, 8));
}

// Every window after every level holds the block of its terms exactly, and
// the kept powers are those of X, for trees of one to eight levels and for
// denominators on both sides of R/2.
TEST_F(TreeMergeTest, BlockInvariantAtEveryLevel)
{
    struct Case {
        double radix;
        long x;
        int n;
        long c;  // the global index of the step's first term
    };
    const Case cases[] = {
        {100000.0, 239, 16, 4},      // the second step: Q = 9 * 11 * 13 * 15 at the top
        {100000.0, 5, 64, 0},
        {100000.0, 5, 32, 24992},    // denominators 49985 .. 50047 around R/2
        {19683.0, 110443, 256, 131072},  // near the largest X * q of any run
        {456976.0, 57, 1024, 0},
        {177147.0, 12943, 128, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("R = " + std::to_string(c.radix) + ", x = " + std::to_string(c.x) + ", n = " +
                     std::to_string(c.n) + ", first term " + std::to_string(c.c));
        element_radix = c.radix;
        lay_out_leaves(c.x, c.n, c.c);
        Integer p;
        Integer q;
        Integer got;
        Integer power;
        int levels = 0;
        for (int m = 4, pairs = c.n / 8; pairs >= 1; m *= 2, pairs /= 2) {
            EXPECT_EQ(merge_level(m, pairs), "") << "width " << m;
            ++levels;
            const int width = 2 * m;
            const long b = width / 4;
            for (int w = 0; w < c.n / width; ++w) {
                SCOPED_TRACE("width " + std::to_string(width) + ", window " + std::to_string(w));
                exact_block(c.x, c.c + w * b, b, p.v, q.v);
                elements_to_mpz(drm_num + 1 + w * width, width, c.radix, got.v);
                EXPECT_EQ(mpz_cmp(got.v, p.v), 0) << "numerator";
                elements_to_mpz(drm_den + 1 + w * width, width, c.radix, got.v);
                EXPECT_EQ(mpz_cmp(got.v, q.v), 0) << "denominator";
            }
            mpz_ui_pow_ui(power.v, static_cast<unsigned long>(c.x), static_cast<unsigned long>(2 * b));
            elements_to_mpz(tree_power(width), width, c.radix, got.v);
            EXPECT_EQ(mpz_cmp(got.v, power.v), 0) << "X^" << b;
        }
        EXPECT_EQ(1 << (levels + 2), c.n);
        if (c.n == 16) {
            elements_to_mpz(drm_den + 1, 16, c.radix, got.v);
            EXPECT_EQ(mpz_get_si(got.v), 9 * 11 * 13 * 15);
        }
    }
}

// X * Q_R too wide for its window: the line is printed once per merge and
// the merge goes on, Q = Q_L * Q_R still right.
TEST_F(TreeMergeTest, WindowOverflowLineAndTheMergeGoesOn)
{
    lay_out_leaves(5, 8, 0);
    const double too_large[4] = {50000, 0, 0, 0};  // X = R^3 / 2, so X * Q_R = 1.5 R^4
    EXPECT_EQ(merge_level(4, 1, too_large), " ** Error Stop \n");
    EXPECT_ENTRIES(snapshot(drm_den + 1, 8), window({3}, 8));
}

}  // namespace
