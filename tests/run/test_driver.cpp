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

TEST(Driver, WorkingLengthAddsGuardElementsOnlyWhenNoneRemains)
{
    const WorkingLengthCase cases[] = {
        {8, 1, 8},           {8, 5, 8},           {8, 6, 8},           {8, 7, 10},
        {16, 8, 16},         {16, 13, 16},        {16, 14, 16},        {16, 15, 18},
        {32, 26, 32},        {256, 200, 256},     {1024, 1022, 1024},  {262144, 262141, 262144},
        {262144, 262142, 262144},                 {262144, 262143, 262146},
    };
    for (const WorkingLengthCase& c : cases) {
        EXPECT_EQ(working_length(c.fmt_size, c.element_count), c.want) << c.fmt_size << ", L = " << c.element_count;
        EXPECT_EQ(first_guard(c.fmt_size, c.element_count), c.want - c.fmt_size);
    }
    EXPECT_LE(working_length(262144, 262143), max_working_length + max_guard_elements);
    // The report normalizes two elements past the last attempt's length.
    EXPECT_LE(max_working_length + max_guard_elements + 3, array_elements);
}

TEST(Driver, ProofGuardsAreAllTheAddedElementsPastTheListing)
{
    const struct {
        int n;
        int guard;
        int element_count;
        int want;
    } cases[] = {
        {8, 0, 5, 2}, {8, 0, 6, 1}, {8, 2, 7, 2}, {8, 2, 6, 3}, {8, 4, 7, 4}, {1024, 8, 1022, 9}, {1024, 0, 1000, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(proof_guards(c.n, c.guard, c.element_count), c.want)
            << "n " << c.n << " + " << c.guard << ", L " << c.element_count;
    }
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

// Four guards: G = 1000 g1 + 100 g2 + 10 g3 + g4 against the bound, read as
// a head (g1, g2) and the last two.
TEST_F(DigitGlobalsTest, ListingIsCertainWithMoreGuardsThanADoubleHoldsAsOne)
{
    use_digits(10.0, false);
    const struct {
        double guard[4];
        double bound;
        bool certain;
    } cases[] = {
        {{0, 0, 0, 3}, 3, false}, {{0, 0, 0, 4}, 3, true},  {{0, 1, 0, 0}, 3, true},  {{1, 0, 0, 0}, 50, true},
        {{0, 0, 5, 0}, 49, true}, {{0, 0, 5, 0}, 50, false}, {{9, 9, 9, 5}, 3, true},  {{9, 9, 9, 6}, 3, false},
        {{9, 8, 9, 9}, 3, true},  {{9, 9, 9, 9}, 0, false}, {{5, 0, 0, 0}, 99, false}, {{0, 0, 0, 0}, 0, false},
    };
    for (const auto& c : cases) {
        const std::vector<double> sum = {1, 3, 1, 4, c.guard[0], c.guard[1], c.guard[2], c.guard[3], 7};
        EXPECT_EQ(listing_is_certain(sum.data(), 2, 4, c.bound), c.certain)
            << c.guard[0] << c.guard[1] << c.guard[2] << c.guard[3] << ", bound " << c.bound;
    }
}

// The bound must hold the true error of real sums: pi from every formula at
// the smallest and the largest radix, at base 3 and at base 10, measured
// against MPFR, in every layout of an attempt: at fmt_size with one or two
// guard elements and the series summed as far as the listing asks, and
// with 2, 4 or 8 elements added past fmt_size and the series summed
// through all of them (L = fmt_size - 1 or fmt_size - 2). The bound must
// also be tight enough to let most guards pass.
TEST_F(DigitGlobalsTest, ErrorBoundHoldsTheTrueErrorOfTheSum)
{
    struct Radix {
        int base;
        int digits_per_element;
    };
    const Radix radices[] = {{10, 5}, {27, 3}, {26, 4}, {3, 11}};
    struct Layout {
        int guard;         // elements added past fmt_size
        int short_of_n;    // n - L
    };
    const Layout layouts[] = {{0, 3}, {0, 2}, {2, 1}, {2, 2}, {4, 1}, {8, 2}};
    for (const Radix& radix : radices) {
        use_digits(std::pow(radix.base, radix.digits_per_element), true);
        for (const Layout& layout : layouts) {
            for (const int n : {64, 512}) {
                const int element_count = n - layout.short_of_n;
                const int length = n + layout.guard;
                const int series_count = layout.guard == 0 ? element_count : length - 1;
                for (int f = 0; f < formula_count; ++f) {
                    SCOPED_TRACE(testing::Message() << "base " << radix.base << ", n " << n << " + " << layout.guard
                                                    << ", L = n - " << layout.short_of_n << ", formula " << f + 1);
                    int steps[formula_slots] = {};
                    testing::internal::CaptureStdout();
                    const double rounding = sum_formula(f, radix.base, radix.digits_per_element, series_count, n,
                                                        steps, layout.guard);
                    testing::internal::GetCapturedStdout();
                    EXPECT_LT(rounding, trusted_rounding_error);

                    mpfr_t pi;
                    mpfr_init2(pi, precision_for_elements(length, element_radix));
                    mpfr_const_pi(pi, MPFR_RNDN);
                    // In units of pi's last element, the last guard element.
                    const double error = units_of_last_element(pi_sum, length, element_radix, pi);
                    mpfr_clear(pi);
                    const int guards = proof_guards(n, layout.guard, element_count);
                    const double unit = std::pow(element_radix, length - 1 - element_count - guards);
                    const double bound = pi_error_bound(f, n, layout.guard, element_count, steps);
                    EXPECT_LT(std::fabs(error) / unit, bound) << "error " << error << " units, bound " << bound;
                    // Summed only as far as the listing asks, the series may
                    // leave up to a unit of the first guard element.
                    const double range = std::pow(element_radix, min_int(guards, 2));
                    EXPECT_LT(bound, range / 16) << "a bound this loose would leave many guards uncertain";
                }
            }
        }
    }
}

// A run that sums again: the rounding error it returns is the largest of
// every attempt, the first one's included, and pi_sum holds the second
// attempt's sum at fmt_size + 2. The cases are requests whose first attempt
// cannot prove the listing (tiny ones, whose series summed as far as the
// listing asks leave too much for the guard); one whose first attempt
// proves it; and one with no element past the listing, whose first
// attempt adds two.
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
        {10, 5, 0, 1023, 1024, false},
    };
    bool attempts_differ = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << ", L " << c.element_count << ", formula "
                                        << c.formula_index + 1);
        use_digits(std::pow(c.base, c.digits_per_element), true);
        int steps[formula_slots] = {};
        const int guard = first_guard(c.fmt_size, c.element_count);
        const int first_series = guard == 0 ? c.element_count : c.fmt_size + guard - 1;
        testing::internal::CaptureStdout();
        const double first = sum_formula(c.formula_index, c.base, c.digits_per_element, first_series, c.fmt_size,
                                         steps, guard);
        const double second = sum_formula(c.formula_index, c.base, c.digits_per_element,
                                          c.fmt_size + added_guard_elements - 1, c.fmt_size, steps,
                                          added_guard_elements);
        int n = 0;
        const double both =
            compute_pi(c.formula_index, c.base, c.digits_per_element, c.element_count, c.fmt_size, &n);
        const std::string progress = testing::internal::GetCapturedStdout();
        if (c.sums_again) {
            attempts_differ = attempts_differ || first != second;
            EXPECT_EQ(both, std::max(first, second));
            EXPECT_EQ(n, c.fmt_size + added_guard_elements);
            // Two progress lines per term of Machin's formula, one per attempt.
            EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), 2 + 2 + 4) << progress;
        } else {
            EXPECT_EQ(both, first);
            EXPECT_EQ(n, c.fmt_size + guard);
        }
        EXPECT_EQ(digit_mode, 1);
        EXPECT_EQ(pi_sum[1], 3.0);
    }
    EXPECT_TRUE(attempts_differ) << "no case tells the attempts' rounding errors apart";
}

}  // namespace
