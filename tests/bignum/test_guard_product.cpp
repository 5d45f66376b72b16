// Products of n + g elements, the FFT of n elements and the exact strips of
// the guard elements, against GMP's exact products: every n from 2 to 2^12
// with g = 1..8, at the smallest and the largest radix and base 10's, in
// balanced and standard form; and the worked carries of the strips.
#include "bignum/fft_multiply.hpp"
#include "bignum/guard_product.hpp"
#include "bignum/long_number.hpp"
#include "support/digit_globals.hpp"
#include "support/guard_product_check.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

class GuardProductTest : public DigitGlobalsTest {};

TEST_F(GuardProductTest, RandomProductsAreExact)
{
    for (const double radix : {19683.0, 100000.0, 456976.0}) {
        for (const bool balanced : {true, false}) {
            check_guarded_products(radix, balanced, 1, 12);
        }
    }
}

// Every element at the top of the balanced range: the strips add the most
// they can, and the carries out of them run up through the FFT part.
TEST_F(GuardProductTest, LargestElementsCarryIntoTheTransformedPart)
{
    use_digits(456976.0, true);
    const int n = 8;
    for (int g = 1; g <= max_guard_elements; ++g) {
        SCOPED_TRACE(g);
        const std::vector<double> a(static_cast<std::size_t>(n + g), 456976.0 / 2);
        std::vector<double> out(2 * static_cast<std::size_t>(n + g));
        std::vector<double> work(6 * n);
        mul_elements_guarded(a.data(), a.data(), out.data(), n, g, work.data());
        // (R/2) (R^m - 1)/(R - 1) squared, m = n + g, written out by the
        // product of the same number at a longer transform that holds it
        // whole.
        const int m = 32;
        std::vector<double> padded(m, 0.0);
        std::copy(a.begin(), a.end(), padded.begin() + (m - n - g));
        std::vector<double> whole(2 * m);
        std::vector<double> whole_work(6 * m);
        mul_elements_fft(padded.data(), padded.data(), whole.data(), m, whole_work.data());
        const std::vector<double> tail(whole.end() - 2 * (n + g), whole.end());
        EXPECT_EQ(out, tail);
    }
}

// The kept-transform form gives the same numbers as the plain one.
TEST_F(GuardProductTest, KeptTransformsGiveTheSameProduct)
{
    use_digits(100000.0, true);
    const int n = 64;
    const int g = 3;
    std::vector<double> p(n + g + 1);
    std::vector<double> q(n + g + 1);
    for (int i = 1; i <= n + g; ++i) {
        p[i] = (i * 7919) % 100001 - 50000;
        q[i] = (i * 104729) % 100001 - 50000;
    }
    p[0] = 2.0;
    q[0] = -1.0;
    std::vector<double> plain(2 * (n + g) + 1);
    std::vector<double> kept(2 * (n + g) + 1);
    mul_long_guarded(p.data(), q.data(), plain.data(), n, g, fft_work);
    keep_transform(p.data() + 1, n, 0, fft_work_area());
    mul_long_guarded_kept(p.data(), 0, q.data(), no_kept_transform, kept.data(), n, g, fft_work_area());
    EXPECT_EQ(kept, plain);
}

}  // namespace
