// Long sums, copies and fills whose element passes (and normalizations) are
// shared among threads: with one to four threads, the results of one
// thread bit for bit, for exponents in either order, both signs, a small
// integer above and below the units position, copies between disjoint
// arrays and within one array in both directions, and strips of leading
// zeros.
#include "bignum/addition.hpp"
#include "bignum/long_number.hpp"
#include "support/digit_globals.hpp"
#include "support/exact_doubles.hpp"
#include "support/thread_counts.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<double>;

// 2^17 + 5 = 131077 is odd and leaves remainder 1 when divided by 3 or 4, so none of 2, 3 or 4
// divides it evenly.
constexpr int count = (1 << 17) + 5;

Entries random_long(double exponent, std::mt19937_64& rng)
{
    // Digits stay within ±R/2 of the balanced form at R = 100000, which the test sets below.
    std::uniform_int_distribution<int> digit(-50000, 50000);
    Entries a(count + 1);
    a[0] = exponent;
    for (int i = 1; i <= count; ++i) {
        a[static_cast<std::size_t>(i)] = digit(rng);
    }
    // A nonzero element 1 keeps each number's leading element nonzero.
    a[1] = 12345.0;
    return a;
}

using PassesThreadsTest = ThreadCountTest;

TEST_F(PassesThreadsTest, SameResultsAsOneThread)
{
    use_digits(100000.0, true);
    std::mt19937_64 rng(99);
    const Entries high = random_long(3.0, rng);
    // Exponents 3 and -2 put the operands five elements apart.
    const Entries low = random_long(-2.0, rng);
    struct pass {
        std::string name;
        std::function<Entries()> run;
    };
    // Each pass builds its result from the unchanged high and low, so every run starts from the
    // same inputs.
    const std::vector<pass> passes = {
        {"add_long, larger exponent first", [&] {
             Entries c(count + 1);
             add_long(high.data(), low.data(), c.data(), count, +1);
             return c;
         }},
        {"add_long, smaller exponent first, minus", [&] {
             Entries c(count + 1);
             add_long(low.data(), high.data(), c.data(), count, -1);
             return c;
         }},
        {"add_long into its first operand", [&] {
             Entries c = high;
             add_long(c.data(), low.data(), c.data(), count, -1);
             return c;
         }},
        {"add_small_integer within the units", [&] {
             Entries c(count + 1);
             add_small_integer(1, high.data(), c.data(), count, -1);
             return c;
         }},
        {"add_small_integer above the operand", [&] {
             Entries c(count + 1);
             add_small_integer(7, low.data(), c.data(), count, +1);
             return c;
         }},
        {"copy between arrays, fill", [&] {
             Entries c(2 * count, 5.0);
             copy_elements(high.data(), c.data() + 3, count);
             fill_elements(-2, c.data() + count + 3, count - 3);
             return c;
         }},
        {"copy down and up within an array", [&] {
             Entries c = high;
             c.resize(count + 200, 0.0);
             // The destination lies below the source, and the two ranges overlap.
             copy_elements(c.data() + 100, c.data() + 1, count - 100);
             // The destination lies above the source, and the two ranges overlap.
             copy_elements(c.data(), c.data() + 150, count - 200);
             return c;
         }},
        {"strip one and many leading zeros", [&] {
             // Zeroing element 1 strips a single leading zero. Zeroing elements 1 to 70000 then
             // strips a run longer than half the array.
             Entries c = high;
             c[1] = 0.0;
             strip_leading_zeros(c.data(), count);
             for (int i = 1; i <= 70000; ++i) {
                 c[static_cast<std::size_t>(i)] = 0.0;
             }
             strip_leading_zeros(c.data(), count);
             return c;
         }},
    };
    for (const pass& p : passes) {
        SCOPED_TRACE(p.name);
        // One thread gives the reference result.
        set_thread_count(1);
        const Entries want = p.run();
        for (const int threads : thread_counts) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            set_thread_count(threads);
            // An empty text from first_difference means that no entry differs.
            EXPECT_EQ(first_difference(p.run(), want), "");
        }
    }
}

}  // namespace
