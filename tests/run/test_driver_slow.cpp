// The requests that leave no element past the listing, L = fmt_size - 1,
// in every base from 3 to 62, every formula and every fmt_size from 8 to
// 2^14: each is computed with two elements added past fmt_size, proves its
// listing in that one attempt, and lists the truncation of pi, checked
// against MPFR.
#include "bignum/long_number.hpp"
#include "run/driver.hpp"
#include "support/digit_globals.hpp"
#include "support/elements_mpz.hpp"
#include "support/mpfr_reference.hpp"

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Whether elements 1..L+1 of the standard-form sum (the integer 3 and L
// fractional elements) are floor(pi * R^L).
bool listing_is_pi(const double* sum, int element_count, double radix, int length)
{
    mpfr_t pi;
    mpfr_init2(pi, precision_for_elements(length + 2, radix));
    mpfr_const_pi(pi, MPFR_RNDN);
    mpz_t scale;
    mpz_t want;
    mpz_t got;
    mpz_inits(scale, want, got, nullptr);
    mpz_ui_pow_ui(scale, static_cast<unsigned long>(radix), static_cast<unsigned long>(element_count));
    mpfr_mul_z(pi, pi, scale, MPFR_RNDN);
    mpfr_get_z(want, pi, MPFR_RNDD);
    elements_to_mpz_split(sum + 1, element_count + 1, radix, got);
    const bool same = mpz_cmp(want, got) == 0;
    mpz_clears(scale, want, got, nullptr);
    mpfr_clear(pi);
    return same;
}

class NoElementPastTheListing : public DigitGlobalsTest, public testing::WithParamInterface<int> {};

TEST_P(NoElementPastTheListing, ProvedInOneAttemptWithPisDigits)
{
    const int base = GetParam();
    const int r = static_cast<int>(5.7 / std::log10(static_cast<double>(base)));
    use_digits(std::pow(base, r), true);
    for (int fmt_size = 8; fmt_size <= (1 << 14); fmt_size *= 2) {
        const int element_count = fmt_size - 1;
        for (int f = 0; f < formula_count; ++f) {
            SCOPED_TRACE(testing::Message() << "base " << base << ", fmt_size " << fmt_size << ", formula " << f + 1);
            digit_mode = -1;
            int n = 0;
            testing::internal::CaptureStdout();
            const double rounding = compute_pi(f, base, r, element_count, fmt_size, &n);
            const std::string progress = testing::internal::GetCapturedStdout();
            EXPECT_EQ(n, fmt_size + added_guard_elements) << "summed again:\n" << progress;
            EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), formula_term_count[f]) << progress;
            EXPECT_LT(rounding, trusted_rounding_error);
            EXPECT_TRUE(listing_is_pi(pi_sum, element_count, element_radix, n));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBase, NoElementPastTheListing, testing::Range(3, 63),
                         [](const testing::TestParamInfo<int>& base) { return "Base" + std::to_string(base.param); });

}  // namespace
