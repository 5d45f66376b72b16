// Whole computations of pi with one to four threads: the sum, its rounding
// error, the working length and the progress lines (apart from their times)
// are those of one thread, bit for bit.
#include "bignum/long_number.hpp"
#include "run/driver.hpp"
#include "support/digit_globals.hpp"
#include "support/exact_doubles.hpp"
#include "support/thread_counts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace {

struct run_result {
    std::vector<double> sum;
    double error;
    int n;
    std::string progress;  // times blanked
};

struct run_case {
    int base;
    int digits_per_element;
    int formula_index;
    int element_count;
    int fmt_size;
};

run_result run(const run_case& c)
{
    run_result r;
    testing::internal::CaptureStdout();
    r.error = compute_pi(c.formula_index, c.base, c.digits_per_element, c.element_count, c.fmt_size, &r.n);
    r.progress = std::regex_replace(testing::internal::GetCapturedStdout(), std::regex("Time= *[0-9.]+"),
                                    "Time=");
    r.sum.assign(pi_sum, pi_sum + r.n + 1);
    return r;
}

using WholeRunThreadsTest = ThreadCountTest;

TEST_F(WholeRunThreadsTest, SameSumErrorAndProgressAsOneThread)
{
    // Working lengths 2^16 (its division split by tiles), 2^14 and 2^12.
    const run_case cases[] = {
        {10, 5, 1, 65533, 65536},
        {62, 3, 4, 16381, 16384},
        {3, 11, 3, 4000, 4096},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << ", formula " << c.formula_index + 1 << ", L "
                                        << c.element_count);
        use_digits(std::pow(c.base, c.digits_per_element), true);
        set_thread_count(1);
        const run_result want = run(c);
        ASSERT_EQ(want.sum[1], 3.0);
        for (const int count : thread_counts) {
            SCOPED_TRACE(testing::Message() << count << " threads");
            use_digits(std::pow(c.base, c.digits_per_element), true);
            set_thread_count(count);
            const run_result got = run(c);
            EXPECT_EQ(got.n, want.n);
            EXPECT_EQ(bits(got.error), bits(want.error));
            EXPECT_EQ(first_difference(got.sum, want.sum), "");
            EXPECT_EQ(got.progress, want.progress);
        }
    }
}

}  // namespace
