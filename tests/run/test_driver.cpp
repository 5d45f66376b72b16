// The driver's proof of the printed digits: the working length, the error
// bound of the sum against the true error, the guard test, and the runs
// that sum again at a longer length.
#include "bignum/long_number.hpp"
#include "run/driver.hpp"
#include "support/long_number_samples.hpp"
#include "support/mpfr_reference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct WorkingLengthCase {
    int fmt_size;
    int element_count;
    int want;
};

TEST(Driver, WorkingLengthDoublesOnlyWhenNoGuardElementRemains)
{
    const WorkingLengthCase cases[] = {
        {8, 1, 8},           {8, 5, 8},           {8, 6, 8},           {8, 7, 16},
        {16, 8, 16},         {16, 13, 16},        {16, 14, 16},        {16, 15, 32},
        {32, 26, 32},        {256, 200, 256},     {1024, 1022, 1024},  {262144, 262141, 262144},
        {262144, 262142, 262144},                 {262144, 262143, 524288},
    };
    for (const WorkingLengthCase& c : cases) {
        EXPECT_EQ(working_length(c.fmt_size, c.element_count), c.want) << c.fmt_size << ", L = " << c.element_count;
    }
    EXPECT_LE(working_length(262144, 262143), max_working_length);
    EXPECT_LE(max_working_length + 3, array_elements);
}

TEST(Driver, GuardCountIsWhatTheWorkingLengthLeavesUpToTwo)
{
    const struct {
        int n;
        int element_count;
        int want;
    } cases[] = {
        {8, 7, 0}, {8, 8, 0}, {8, 6, 1}, {8, 5, 2}, {8, 1, 2}, {1024, 1022, 1}, {2048, 1023, 2}, {2048, 2047, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(guard_count(c.n, c.element_count), c.want) << "n " << c.n << ", L " << c.element_count;
    }
}

struct GuardCase {
    int guards;
    double guard1;  // fractional element L + 1
    double guard2;  // fractional element L + 2, read only with two guards
    double bound;
    bool certain;
};

TEST_F(DigitGlobalsTest, ListingIsCertainOnlyWithTheGuardAwayFromBothEnds)
{
    use_digits(10.0, false);
    // L = 2: sum = exponent, 3, two printed elements, the guard, one more.
    // With two guards G = 10 * g1 + g2, with one G = g1; G must leave
    // bound + 1 below it and above it up to R^guards (one unit for the
    // elements below G).
    const GuardCase cases[] = {
        {2, 5, 0, 3, true},   {2, 0, 3, 3, false},  {2, 0, 4, 3, true},   {2, 9, 5, 3, true},
        {2, 9, 6, 3, false},  {2, 0, 0, 0, false},  {2, 0, 1, 0, true},   {2, 9, 8, 0, true},
        {2, 9, 9, 0, false},  {2, 5, 0, 47, true},  {2, 5, 0, 48, true},  {2, 5, 0, 49, false},
        {1, 4, 0, 3, true},   {1, 3, 9, 3, false},  {1, 5, 9, 3, true},   {1, 6, 0, 3, false},
        {1, 0, 9, 0, false},  {1, 1, 0, 0, true},   {1, 8, 9, 0, true},   {1, 9, 0, 0, false},
        {1, 9, 5, 3, false},  {1, 4, 0, 4, false},  {1, 5, 0, 2.5, true}, {1, 5, 0, 4, false},
    };
    for (const GuardCase& c : cases) {
        const std::vector<double> sum = {1, 3, 1, 4, c.guard1, c.guard2, 7};
        EXPECT_EQ(listing_is_certain(sum.data(), 2, c.guards, c.bound), c.certain)
            << c.guards << " guard(s) " << c.guard1 << c.guard2 << ", bound " << c.bound;
    }
}

// The bound must hold the true error of real sums: pi from every formula at
// the smallest and the largest radix, at base 3 and at base 10, measured
// against MPFR, at a length that leaves exactly two guard elements with the
// series summed through them (as a run that sums again sums it), and at a
// length that leaves one with the series summed as far as the listing asks
// (a first attempt at fmt_size = L + 2). Either way the bound must also be
// tight enough to let most guards pass.
TEST_F(DigitGlobalsTest, ErrorBoundHoldsTheTrueErrorOfTheSum)
{
    struct Radix {
        int base;
        int digits_per_element;
    };
    const Radix radices[] = {{10, 5}, {27, 3}, {26, 4}, {3, 11}};
    struct Layout {
        int guards;
        int series_past_listing;  // elements past the listing that the series are summed for
    };
    const Layout layouts[] = {{2, guard_elements}, {1, 0}};
    for (const Radix& radix : radices) {
        use_digits(std::pow(radix.base, radix.digits_per_element), true);
        for (const Layout& layout : layouts) {
            for (const int n : {64, 512}) {
                const int element_count = n - 1 - layout.guards;
                ASSERT_EQ(guard_count(n, element_count), layout.guards);
                for (int f = 0; f < formula_count; ++f) {
                    SCOPED_TRACE(testing::Message() << "base " << radix.base << ", n " << n << ", "
                                                    << layout.guards << " guard(s), formula " << f + 1);
                    int steps[formula_slots] = {};
                    testing::internal::CaptureStdout();
                    const int series_count = element_count + layout.series_past_listing;
                    const double rounding =
                        sum_formula(f, radix.base, radix.digits_per_element, series_count, n, steps);
                    testing::internal::GetCapturedStdout();
                    EXPECT_LT(rounding, trusted_rounding_error);

                    mpfr_t pi;
                    mpfr_init2(pi, precision_for_elements(n, element_radix));
                    mpfr_const_pi(pi, MPFR_RNDN);
                    // In units of pi's last element, which is the last guard element.
                    const double error = units_of_last_element(pi_sum, n, element_radix, pi);
                    mpfr_clear(pi);
                    const double bound = pi_error_bound(f, n, element_count, steps);
                    EXPECT_LT(std::fabs(error), bound) << "error " << error << " units, bound " << bound;
                    EXPECT_LT(bound, element_radix / 16) << "a bound this loose would leave many guards uncertain";
                }
            }
        }
    }
}

// A run that sums again: the rounding error it returns is the largest of
// both attempts, the first one's included, and pi_sum holds the second
// attempt's sum at twice fmt_size. The cases are requests whose first
// attempt cannot prove the listing, a tiny one and one with a single guard
// element, each with a larger rounding error in the first attempt than in
// the second; and one whose first attempt proves it.
TEST_F(DigitGlobalsTest, ComputePiKeepsTheLargestRoundingErrorOfEveryAttempt)
{
    const struct {
        int base;
        int digits_per_element;
        int formula_index;
        int element_count;
        int fmt_size;
        bool sums_again;
    } cases[] = {
        {45, 3, 0, 9, 16, true},
        {19, 4, 0, 6, 8, true},
        {10, 5, 0, 1022, 1024, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << ", L " << c.element_count << ", formula "
                                        << c.formula_index + 1);
        use_digits(std::pow(c.base, c.digits_per_element), true);
        int steps[formula_slots] = {};
        testing::internal::CaptureStdout();
        const double first = sum_formula(c.formula_index, c.base, c.digits_per_element, c.element_count,
                                         c.fmt_size, steps);
        const double second = sum_formula(c.formula_index, c.base, c.digits_per_element,
                                          c.element_count + guard_elements, 2 * c.fmt_size, steps);
        int n = 0;
        const double both =
            compute_pi(c.formula_index, c.base, c.digits_per_element, c.element_count, c.fmt_size, &n);
        const std::string progress = testing::internal::GetCapturedStdout();
        if (c.sums_again) {
            ASSERT_GT(first, second) << "the case no longer tells the attempts apart";
            EXPECT_EQ(both, first);
            EXPECT_EQ(n, 2 * c.fmt_size);
            // Two progress lines per term of Machin's formula, one per attempt.
            EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), 2 + 2 + 4) << progress;
        } else {
            EXPECT_EQ(both, first);
            EXPECT_EQ(n, c.fmt_size);
        }
        EXPECT_EQ(digit_mode, 1);
        EXPECT_EQ(pi_sum[1], 3.0);
    }
}

}  // namespace
