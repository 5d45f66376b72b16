// Whole computations of pi with one to four threads: the sum, its rounding
// error, the working length and the progress lines (apart from their times)
// are those of one thread, bit for bit; and the program itself held to one
// CPU (no thread started) and free writes the same console and report.
#include "bignum/long_number.hpp"
#include "run/driver.hpp"
#include "support/dialogue_text.hpp"
#include "support/digit_globals.hpp"
#include "support/exact_doubles.hpp"
#include "support/run_program.hpp"
#include "support/thread_counts.hpp"

#include <sched.h>

#include <gtest/gtest.h>

#include <cmath>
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
    r.progress = mask_times(testing::internal::GetCapturedStdout());
    r.sum.assign(pi_sum, pi_sum + r.n + 1);
    return r;
}

using WholeRunThreadsTest = ThreadCountTest;

TEST_F(WholeRunThreadsTest, SameSumErrorAndProgressAsOneThread)
{
    // Working lengths 2^16 (its division split by tiles), 2^14 and 2^12;
    // and 2^16 + 2, its guard strips shared among the threads.
    const run_case cases[] = {
        {10, 5, 1, 65533, 65536},
        {10, 5, 0, 65535, 65536},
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

// The program takes its thread count from the CPUs it may run on: one
// CPU (the affinity this test sets, which the child inherits) starts no
// thread, all of them as many threads. A request at 2^16 elements, whose
// products, normalizations and element passes are all split.
TEST(WholeRunThreads, ProgramOnOneCpuAndOnAllWritesTheSameBytes)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2) {
        GTEST_SKIP() << "one CPU only: both runs would be one-threaded";
    }
    int first_cpu = 0;
    while (!CPU_ISSET(first_cpu, &all)) {
        ++first_cpu;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first_cpu, &one);
    const std::string input = "10 0 2 200000\n";

    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const ProgramRun alone = run_pi_drm(input, 600);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    const ProgramRun free = run_pi_drm(input, 600);

    ASSERT_EQ(alone.exit_status, 0) << visible(alone.console);
    ASSERT_EQ(free.exit_status, 0) << visible(free.console);
    EXPECT_EQ(mask_times(free.console), mask_times(alone.console));
    EXPECT_EQ(mask_times(read_file(free.folder + "/AtanDRM2.txt")),
              mask_times(read_file(alone.folder + "/AtanDRM2.txt")));
    EXPECT_NE(read_file(alone.folder + "/AtanDRM2.txt").find("  Pi = 3."), std::string::npos);
    remove_folder(alone.folder);
    remove_folder(free.folder);
}

}  // namespace
