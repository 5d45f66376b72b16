// The passes the threads share, with one to four threads, against the
// plain loop each stands for: leading zeros whose run ends anywhere (within
// the first block of the scan, on and past block edges, past half the
// array, nowhere), downward moves by every kind of shift (carried past the
// shares' edges, moved in rounds, or moved whole), and copies and fills
// below and above the length from which the threads share them.
#include "support/exact_doubles.hpp"
#include "support/thread_counts.hpp"
#include "threads/pool.hpp"
#include "threads/shared_passes.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

namespace {

using Entries = std::vector<double>;

constexpr int count = (1 << 17) + 5;

Entries random_entries(int n, std::mt19937_64& rng)
{
    std::uniform_int_distribution<int> digit(-50000, 50000);
    Entries a(static_cast<std::size_t>(n));
    for (double& x : a) {
        x = digit(rng);
    }
    return a;
}

std::size_t at(int i)
{
    return static_cast<std::size_t>(i);
}

using SharedPassesTest = ThreadCountTest;

const int shifts[] = {1, 2, 511, 512, 513, 2047, 2048, 2049, count / 40, count / 5, count / 2 + 3, count - 1, count};

TEST_F(SharedPassesTest, LeadingZerosEndingAnywhere)
{
    std::mt19937_64 rng(7);
    Entries base = random_entries(count, rng);
    for (double& x : base) {
        if (x == 0.0) {
            x = 1.0;
        }
    }
    for (const int threads : thread_counts) {
        set_thread_count(threads);
        for (const int zeros : shifts) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << zeros << " zeros");
            // One of the zeros negative.
            Entries e = base;
            for (int i = 0; i < zeros; ++i) {
                e[at(i)] = i == zeros / 2 ? -0.0 : 0.0;
            }
            EXPECT_EQ(shared_leading_zero_count(e.data(), count), zeros);
            EXPECT_EQ(shared_leading_zero_count(e.data(), zeros), zeros) << "all zeros";
        }
        EXPECT_EQ(shared_leading_zero_count(base.data(), 0), 0);
    }
}

TEST_F(SharedPassesTest, DownwardMovesByEveryKindOfShift)
{
    std::mt19937_64 rng(8);
    const Entries base = random_entries(count + 1, rng);
    for (const int threads : thread_counts) {
        set_thread_count(threads);
        for (const int shift : shifts) {
            if (shift >= count) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << threads << " threads, shift " << shift);
            Entries moved = base;
            shared_move_down(moved.data() + shift, moved.data(), count + 1 - shift);
            Entries model = base;
            for (int i = 0; i + shift <= count; ++i) {
                model[at(i)] = base[at(i + shift)];
            }
            EXPECT_EQ(first_difference(moved, model), "");
        }
    }
}

TEST_F(SharedPassesTest, CopiesAndFillsTouchTheirEntriesOnly)
{
    std::mt19937_64 rng(9);
    const Entries src = random_entries(count, rng);
    for (const int threads : thread_counts) {
        set_thread_count(threads);
        for (const int n : {0, 1, split_from - 1, split_from, count}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << n << " entries");
            Entries dst(at(count + 2), 5.0);
            shared_copy(src.data(), dst.data() + 1, n);
            Entries want(at(count + 2), 5.0);
            for (int i = 0; i < n; ++i) {
                want[at(i + 1)] = src[at(i)];
            }
            EXPECT_EQ(first_difference(dst, want), "") << "copy";

            shared_fill(-2.0, dst.data() + 1, n);
            for (int i = 0; i < n; ++i) {
                want[at(i + 1)] = -2.0;
            }
            EXPECT_EQ(first_difference(dst, want), "") << "fill";
        }
    }
}

}  // namespace
