// The fast product's shared tables against the reference's own
// expressions, for every weight and twiddle of every length, forward and
// inverse, and the batches' negated sines against the shared entries.
#include "fast/batch.hpp"
#include "fast/fft_fast.hpp"
#include "fast/tables.hpp"
#include "reference/fft_transform.hpp"
#include "support/fft_fast_compare.hpp"
#include "support/thread_counts.hpp"
#include "threads/pool.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Weight j of length n as the fast product reads it: from the table of its
// length, or for half the longest length from the odd entries of the
// longest's (odd_weights, readers.hpp).
void weight_as_read(int n, int j, double& c, double& s)
{
    const bool half_longest = n == fast::longest_transform / 2;
    const fast::complex_table w = fast::weights_of(half_longest ? fast::longest_transform : n);
    const int entry = half_longest ? 2 * j + 1 : j;
    c = w.re[entry];
    s = w.im[entry];
}

// The tables are built by three threads, each filling its share of the
// entries, as in a run on three CPUs.
class FastTables : public ThreadCountTest {
protected:
    void SetUp() override
    {
        ThreadCountTest::SetUp();
        set_thread_count(3);
    }
};

// Every weight of every length, as the fast product reads it from its
// shared tables, is the double pair the reference's weighting loop forms:
// (cos, sin) of (n - 1 - j) * (2 atan(1)/n), and for the inverse (cos, -sin)
// of the same entry is what the reference gets from the negated step. The
// step goes through a volatile so that the compiler cannot fold cos(-x).
TEST_F(FastTables, WeightsOfEveryLengthEqualTheReferenceExpressions)
{
    int failures = 0;
    for (int n = 2; n <= fft_fast_max_length(); n *= 2) {
        volatile double step = 2.0 * std::atan(1.0) / n;
        const double u = step;
        step = -u;
        const double minus_u = step;
        ASSERT_TRUE(fast::tables_ready(n)) << "n = " << n;
        for (int j = 0; j < n; ++j) {
            double c = 0.0;
            double s = 0.0;
            weight_as_read(n, j, c, s);
            const double theta = static_cast<double>(n - 1 - j) * u;
            const double inverse_theta = static_cast<double>(n - 1 - j) * minus_u;
            const bool forward_ok = bits(c) == bits(std::cos(theta)) && bits(s) == bits(std::sin(theta));
            const bool inverse_ok = bits(c) == bits(std::cos(inverse_theta)) &&
                                    bits(-s) == bits(std::sin(inverse_theta));
            if ((!forward_ok || !inverse_ok) && ++failures <= 10) {
                ADD_FAILURE() << "weight " << j << " of length " << n << ": table (" << exact(c)
                              << ", " << exact(s) << ")";
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Every twiddle of every pass of every length: pass (a, b) of a length-n
// transform reads entry a*(i + 1) - 1 of the reference's table (built by the
// reference's own make_twiddles), which must equal the fast product's entry
// i of its table of b groups, forward and (with the sine negated) inverse.
TEST_F(FastTables, TwiddlesOfEveryPassEqualTheReferenceTables)
{
    std::vector<double> forward(fft_fast_max_length());
    std::vector<double> inverse(fft_fast_max_length());
    int failures = 0;
    for (int n = 2; n <= fft_fast_max_length(); n *= 2) {
        const int h = n / 2;
        make_twiddles(h, 0, forward.data());
        make_twiddles(h, 1, inverse.data());
        ASSERT_TRUE(fast::tables_ready(n)) << "n = " << n;
        for (int b = 1, a = h; b <= h; b *= 2, a /= 2) {
            const fast::complex_table w = fast::twiddles_of(b);
            for (int i = 0; i < b; ++i) {
                const double c = w.re[i];
                const double s = w.im[i];
                const int k = a * (i + 1) - 1;
                const bool ok = bits(c) == bits(forward[2 * k]) && bits(s) == bits(forward[2 * k + 1]) &&
                                bits(c) == bits(inverse[2 * k]) && bits(-s) == bits(inverse[2 * k + 1]);
                if (!ok && ++failures <= 10) {
                    ADD_FAILURE() << "length " << n << ", pass of " << b << " groups, group " << i
                                  << ": table (" << exact(c) << ", " << exact(s) << ")";
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// The batches' inverse sines are the shared sines negated, bit for bit, for
// every twiddle and weight of every length a batch takes; past those
// lengths there are none.
TEST_F(FastTables, NegatedSinesOfEveryBatchLength)
{
    int failures = 0;
    for (int n = 2; n <= fft_batch_max_length; n *= 2) {
        ASSERT_TRUE(fast::negated_sines_ready(n)) << "n = " << n;
        for (int b = 1; b <= n / 2; b *= 2) {
            const fast::complex_table w = fast::twiddles_of(b);
            for (int i = 0; i < b; ++i) {
                if (bits(fast::negated_twiddle_sines()[b + i]) != bits(-w.im[i]) && ++failures <= 10) {
                    ADD_FAILURE() << "length " << n << ", twiddle " << i << " of " << b << " groups";
                }
            }
        }
        const fast::complex_table w = fast::weights_of(n);
        for (int j = 0; j < n; ++j) {
            if (bits(fast::negated_weight_sines(n)[j]) != bits(-w.im[j]) && ++failures <= 10) {
                ADD_FAILURE() << "length " << n << ", weight " << j;
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(fast::negated_sines_ready(2 * fft_batch_max_length));
}

}  // namespace
