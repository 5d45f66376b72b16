/*
 * check_guarded_products sets the digit globals, then for each length n = 2^k and guard count g
 * draws two operands of n + g elements from a generator seeded by n, g and the radix. It computes
 * their exact product with GMP through elements_to_mpz_split. First it checks mul_elements_guarded
 * against that product for value, reported error and element range. Then it wraps the operands as
 * long numbers with exponents 1 and 0, multiplies them with mul_long_guarded, and uses
 * truncation_of to check that the kept elements are a correct truncation of the exact product.
 * Every check reports through SCOPED_TRACE, which names R, the form, n and g.
 */
#include "support/guard_product_check.hpp"

#include "bignum/guard_product.hpp"
#include "bignum/long_number.hpp"
#include "support/elements_mpz.hpp"
#include "support/fft_product_check.hpp"

#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// The checks try g = 1 through this value.
constexpr int most_guards = 8;

std::vector<double> random_elements(int count, double radix, bool balanced, std::mt19937& random)
{
    const double low = balanced ? -std::floor(radix / 2) : 0.0;
    const double high = balanced ? std::floor(radix / 2) : radix - 1;
    // The real interval runs up to high + 1, so flooring gives each integer low..high about equal
    // weight.
    std::uniform_real_distribution<double> element(low, high + 1);
    std::vector<double> a(static_cast<std::size_t>(count));
    for (double& x : a) {
        // The min keeps a draw that rounds up to high + 1 inside the range.
        x = std::min(std::floor(element(random)), high);
    }
    // A leading element past the range, as the reciprocal leaves it.
    std::uniform_int_distribution<int> lead(1, 2 * static_cast<int>(radix));
    // The leading element is 1..2R, and never zero. In the balanced form it is negative half the
    // time; the coin is drawn only when balanced is true, so the standard form uses one draw
    // fewer.
    a[0] = balanced && random() % 2 == 0 ? -lead(random) : lead(random);
    return a;
}

// |exact - kept * R^dropped| below R^dropped * (1/2 + 1/R) for a balanced
// product cut after `kept` elements (0 <= below < R^dropped in standard
// form), kept being the first elements of the normalized product.
bool truncation_of(const mpz_t exact, const double* kept, int kept_count, int dropped, double radix,
                   bool balanced)
{
    mpz_t value;
    mpz_t scale;
    mpz_t rest;
    mpz_inits(value, scale, rest, nullptr);
    elements_to_mpz_split(kept, kept_count, radix, value);
    mpz_ui_pow_ui(scale, static_cast<unsigned long>(radix), static_cast<unsigned long>(dropped));
    // value becomes kept * R^dropped, the exact product's units with the dropped elements zeroed.
    mpz_mul(value, value, scale);
    mpz_sub(rest, exact, value);  // the dropped elements' value
    bool ok = false;
    if (balanced) {
        // Balanced elements d_i in [-R/2, R/2]: |rest| <= (R/2) (R^d - 1)/(R - 1) < R^d / 2 + R^d / R.
        mpz_abs(rest, rest);
        // Both sides are multiplied by 2R to stay in integers: |rest| * 2R < R^d (R + 2) is the
        // same as |rest| < R^d (1/2 + 1/R). For R = 10 and d = 1 the bound is 6, so |rest| may be
        // at most 5.
        mpz_mul_ui(rest, rest, 2 * static_cast<unsigned long>(radix));
        mpz_mul_ui(scale, scale, static_cast<unsigned long>(radix) + 2);
        ok = mpz_cmp(rest, scale) < 0;
    } else {
        // In the standard form the dropped part must lie in 0 <= rest < R^dropped, as a floor
        // would leave it.
        ok = mpz_sgn(rest) >= 0 && mpz_cmp(rest, scale) < 0;
    }
    mpz_clears(value, scale, rest, nullptr);
    return ok;
}

}  // namespace

void check_guarded_products(double radix, bool balanced, int log2_from, int log2_to)
{
    // Both globals are left set after the check returns.
    element_radix = radix;
    digit_mode = balanced ? -1 : 1;
    for (int k = log2_from; k <= log2_to; ++k) {
        const int n = 1 << k;
        // One work buffer per length, reused for every g and by both products.
        std::vector<double> work(6 * static_cast<std::size_t>(n));
        for (int g = 1; g <= most_guards; ++g) {
            SCOPED_TRACE("R = " + std::to_string(radix) + (balanced ? " balanced" : " standard") + ", n = " +
                         std::to_string(n) + ", g = " + std::to_string(g));
            // The seed mixes n, g and the radix, so each case draws the same operands on every
            // run.
            std::mt19937 random(static_cast<unsigned>(n * 131 + g) ^ static_cast<unsigned>(radix));
            const int count = n + g;
            const std::vector<double> a = random_elements(count, radix, balanced, random);
            const std::vector<double> b = random_elements(count, radix, balanced, random);

            mpz_t exact;
            mpz_t x;
            mpz_t got;
            mpz_inits(exact, x, got, nullptr);
            elements_to_mpz_split(a.data(), count, radix, exact);
            elements_to_mpz_split(b.data(), count, radix, x);
            // exact is the product of the two element arrays read as integers, the reference for
            // both checks below.
            mpz_mul(exact, exact, x);

            std::vector<double> out(2 * static_cast<std::size_t>(count));
            const double error = mul_elements_guarded(a.data(), b.data(), out.data(), n, g, work.data());
            // The error the product reports must stay below a quarter.
            EXPECT_LT(error, 0.25);
            elements_to_mpz_split(out.data(), 2 * count, radix, got);
            EXPECT_EQ(mpz_cmp(got, exact), 0) << "the element product differs from the exact one";
            std::string where;
            // elements_in_range fills `where` with the position it complains about, which the
            // failure message prints.
            EXPECT_TRUE(elements_in_range(out.data(), 2 * count, where)) << where << " out of the digit range";

            // As long numbers with exponents 1 and 0 (the product's is 1):
            // stripped, then cut to n + g elements.
            std::vector<double> p(static_cast<std::size_t>(count) + 1);
            std::vector<double> q(static_cast<std::size_t>(count) + 1);
            // Element 0 of a long number holds its exponent, and the elements follow from index 1.
            p[0] = 1.0;
            q[0] = 0.0;
            std::copy(a.begin(), a.end(), p.begin() + 1);
            std::copy(b.begin(), b.end(), q.begin() + 1);
            std::vector<double> product(2 * static_cast<std::size_t>(count) + 1);
            mul_long_guarded(p.data(), q.data(), product.data(), n, g, work.data());
            // product[1] is the leading element; a zero there means stripping left a leading zero.
            EXPECT_NE(product[1], 0.0) << "leading zero left";
            // The product's value is exact * R^(1 - 2 count), so the
            // integer exact has product[0] + 2 count - 1 elements.
            const int units = static_cast<int>(product[0]) + 2 * count - 1;
            const int dropped = units - count;
            EXPECT_TRUE(truncation_of(exact, product.data() + 1, count, dropped, radix, balanced))
                << "the product cut to n + g elements is not the truncation of the exact one";
            mpz_clears(exact, x, got, nullptr);
        }
    }
}
