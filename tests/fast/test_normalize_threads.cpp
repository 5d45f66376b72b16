// Long normalizations shared among threads by stretches: with one to four
// threads, on the portable and the AVX2 kernel, bit for bit
// normalize_elements_reference, where the stretches meet as well: the
// carry into each stretch settled from the elements above it (radix 3,
// where that takes longest, and a large radix), carries that run through
// every stretch or across one boundary (the lead-in never settles them,
// and one thread takes the whole array), ties of the balanced form, counts
// that cut the stretches unevenly, and one element outside the total
// carry's domain in a single stretch (or in a[0]), which sends the whole
// array to the reference; and a lead-in where the run from the least carry
// steps onto the carry the run from the greatest one held a step before,
// which does not settle the carry.
#include "bignum/long_number.hpp"
#include "fast/dispatch.hpp"
#include "fast/normalize.hpp"
#include "support/digit_globals.hpp"
#include "support/exact_doubles.hpp"
#include "support/thread_counts.hpp"
#include "threads/pool.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<double>;

enum class shape {
    coefficients,
    carry_through_all,
    carry_across_a_boundary,
    borrow_across_a_boundary,
    carry_after_a_borrow_run,
    balanced_ties,
    one_past_the_domain,
    first_past_the_domain,
};

Entries make(shape s, int count, double radix, std::mt19937_64& rng)
{
    Entries a(static_cast<std::size_t>(count));
    std::uniform_int_distribution<long long> wide(-(1LL << 45), 1LL << 45);
    switch (s) {
    case shape::coefficients:
        for (double& v : a) {
            v = static_cast<double>(wide(rng));
        }
        break;
    case shape::carry_through_all:
        // Standard form: every element R - 1 and the last one R, whose carry
        // runs up to a[0].
        for (double& v : a) {
            v = radix - 1.0;
        }
        a.back() = radix;
        break;
    case shape::carry_across_a_boundary:
    case shape::borrow_across_a_boundary: {
        // Standard form: a carry of 1 through digits R - 1, or of -1
        // through zeros.
        const bool borrow = s == shape::borrow_across_a_boundary;
        std::uniform_int_distribution<long long> digit(0, static_cast<long long>(radix) - 1);
        for (double& v : a) {
            v = static_cast<double>(digit(rng));
        }
        const int middle = count / 2;
        for (int i = middle - 3000; i <= middle + 3000; ++i) {
            a[static_cast<std::size_t>(i)] = borrow ? 0.0 : radix - 1.0;
        }
        a[static_cast<std::size_t>(middle + 3001)] = borrow ? -5.0 : radix + 5.0;
        break;
    }
    case shape::carry_after_a_borrow_run: {
        // Standard form: digits, then from the top zeros, one element R and
        // digits R - 1 down across the stretch boundary at count / 2 (for
        // two and four threads). Above that boundary the runs from the
        // least and the greatest carry reach -1 and 0 in the zeros; at the
        // element R the one from -1 gives 0, the one from 0 gives 1, and the
        // true carry (0 through the zeros) is 1 down to the boundary.
        std::uniform_int_distribution<long long> digit(0, static_cast<long long>(radix) - 1);
        for (double& v : a) {
            v = static_cast<double>(digit(rng));
        }
        const int middle = count / 2;
        for (int i = middle - 3000; i <= middle + 3000; ++i) {
            a[static_cast<std::size_t>(i)] = i < middle + 128 ? radix - 1.0 : 0.0;
        }
        a[static_cast<std::size_t>(middle + 128)] = radix;
        break;
    }
    case shape::one_past_the_domain:
    case shape::first_past_the_domain:
        for (double& v : a) {
            v = static_cast<double>(wide(rng));
        }
        // Far past 2^52, where the steps on the total carry and the reference
        // differ.
        a[s == shape::one_past_the_domain ? a.size() / 3 : 0] = 4611686018427387904.0 + 4096.0;  // 2^62 + 2^12
        break;
    case shape::balanced_ties:
        for (std::size_t i = 0; i < a.size(); ++i) {
            a[i] = (i % 3 == 0 ? -1.0 : 1.0) * (radix / 2.0) + static_cast<double>(i % 2);
        }
        break;
    }
    return a;
}

class NormalizeThreadsTest : public ThreadCountTest {
protected:
    void TearDown() override
    {
        set_simd_path(simd_path::automatic);
        ThreadCountTest::TearDown();
    }
};

TEST_F(NormalizeThreadsTest, StretchesGiveTheReferenceDigits)
{
    struct norm_case {
        shape s;
        double radix;
        bool balanced;
        int count;
    };
    const norm_case cases[] = {
        {shape::coefficients, 456976.0, true, 1 << 20},
        {shape::coefficients, 19683.0, false, split_from + 1},
        {shape::coefficients, 3.0, false, (1 << 17) + 5},
        {shape::coefficients, 3.0, true, split_from + 2},
        {shape::carry_through_all, 100000.0, false, (1 << 17) + 3},
        {shape::carry_across_a_boundary, 100000.0, false, 1 << 17},
        {shape::borrow_across_a_boundary, 100000.0, false, 1 << 17},
        {shape::carry_after_a_borrow_run, 100000.0, false, 1 << 17},
        {shape::balanced_ties, 100000.0, true, (1 << 18) + 7},
        {shape::balanced_ties, 3.0, true, 1 << 16},
        {shape::one_past_the_domain, 100000.0, true, 1 << 17},
        {shape::first_past_the_domain, 100000.0, false, 1 << 17},
    };
    std::mt19937_64 rng(31);
    for (const norm_case& c : cases) {
        use_digits(c.radix, c.balanced);
        const Entries in = make(c.s, c.count, c.radix, rng);
        Entries want = in;
        normalize_elements_reference(want.data(), c.count);
        for (const simd_path path : {simd_path::portable, simd_path::avx2}) {
            set_simd_path(path);
            for (const int count : thread_counts) {
                SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(c.s) << ", R " << c.radix << ", "
                                                << c.count << " elements, path " << static_cast<int>(path) << ", "
                                                << count << " threads");
                set_thread_count(count);
                Entries got = in;
                normalize_elements(got.data(), c.count);
                EXPECT_EQ(first_difference(got, want), "");
            }
        }
    }
}

}  // namespace
