// The powers of X = x^2 an arctangent's steps share: made for one x and n
// after another (larger and smaller x, longer and shorter n, other radices),
// each window holds X^(m/4) exactly, bit for bit the power a chain of plain
// squarings makes, and the error is that chain's largest.
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "drm/tree_powers.hpp"
#include "support/digit_globals.hpp"
#include "support/elements_mpz.hpp"
#include "support/exact_doubles.hpp"
#include "support/gmp_values.hpp"

#include <gmp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TreePowersTest = DigitGlobalsTest;

TEST_F(TreePowersTest, EveryPowerExactAndAsPlainSquaringsMakeIt)
{
    struct Case {
        double radix;
        int x;
        int n;
    };
    // In this order: a smaller x after a larger one at the same widths
    // (stale leading elements would show), a longer n after a shorter one
    // and back, another radix with the same x and n.
    const Case cases[] = {
        {19683.0, 110443, 1024}, {100000.0, 5, 1024},   {100000.0, 239, 256},
        {100000.0, 239, 4096},   {100000.0, 5, 64},     {456976.0, 5, 64},
        {177147.0, 12943, 2048}, {100000.0, 18, 1 << 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("R = " + std::to_string(c.radix) + ", x = " + std::to_string(c.x) + ", n = " +
                     std::to_string(c.n));
        use_digits(c.radix, true);
        const double error = make_tree_powers(c.x, c.n);

        // The chain a step used to make: X in four elements, squared at
        // every width.
        std::vector<double> power(4, 0.0);
        power[3] = static_cast<double>(c.x) * c.x;
        normalize_elements(power.data(), 4);
        std::vector<double> work(6 * static_cast<std::size_t>(c.n));
        double want_error = 0.0;
        Integer want;
        Integer got;
        for (int m = 4;; m *= 2) {
            SCOPED_TRACE("width " + std::to_string(m));
            const std::vector<double> kept(tree_power(m), tree_power(m) + m);
            EXPECT_EQ(first_difference(kept, power), "");
            mpz_ui_pow_ui(want.v, static_cast<unsigned long>(c.x), static_cast<unsigned long>(m / 2));
            elements_to_mpz_split(tree_power(m), m, c.radix, got.v);
            EXPECT_EQ(mpz_cmp(got.v, want.v), 0);
            if (m == c.n) {
                break;
            }
            std::vector<double> square(2 * static_cast<std::size_t>(m));
            want_error = max2(want_error,
                              mul_elements_fft(power.data(), power.data(), square.data(), m, work.data()));
            power = square;
        }
        EXPECT_EQ(bits(error), bits(want_error));
        EXPECT_EQ(bits(tree_powers_error()), bits(want_error));
    }
}

}  // namespace
