// The pool: every part of a split runs once, on a thread of its own, parts
// meet where they are told to, a split inside a part runs in that part, and
// the shares of items cover them all once, in order.
#include "support/thread_counts.hpp"
#include "threads/pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

using PoolTest = ThreadCountTest;

TEST_F(PoolTest, EveryPartRunsOnceOnAThreadOfItsOwn)
{
    for (const int count : thread_counts) {
        SCOPED_TRACE(count);
        set_thread_count(count);
        ASSERT_EQ(thread_count(), count);
        for (int round = 0; round < 3; ++round) {
            std::vector<int> runs(static_cast<std::size_t>(count), 0);
            std::vector<std::thread::id> ids(static_cast<std::size_t>(count));
            int seen_parts = 0;
            run_split([&](int part, int parts) {
                ++runs[static_cast<std::size_t>(part)];
                ids[static_cast<std::size_t>(part)] = std::this_thread::get_id();
                EXPECT_TRUE(inside_split());
                if (part == 0) {
                    seen_parts = parts;
                }
            });
            EXPECT_EQ(seen_parts, count);
            EXPECT_EQ(runs, std::vector<int>(static_cast<std::size_t>(count), 1));
            EXPECT_EQ(ids[0], std::this_thread::get_id());
            EXPECT_EQ(std::set<std::thread::id>(ids.begin(), ids.end()).size(),
                      static_cast<std::size_t>(count));
            EXPECT_FALSE(inside_split());
        }
    }
}

// Each part writes its own entry, meets the others, then reads all of
// them: without the meeting a part would see entries not yet written.
TEST_F(PoolTest, PartsMeetBeforeReadingWhatOthersWrote)
{
    for (const int count : thread_counts) {
        SCOPED_TRACE(count);
        set_thread_count(count);
        std::vector<int> written(static_cast<std::size_t>(count), 0);
        std::vector<int> sums(static_cast<std::size_t>(count), 0);
        for (int round = 1; round <= 50; ++round) {
            run_split([&](int part, int parts) {
                written[static_cast<std::size_t>(part)] = round * (part + 1);
                parts_meet();
                int sum = 0;
                for (int k = 0; k < parts; ++k) {
                    sum += written[static_cast<std::size_t>(k)];
                }
                sums[static_cast<std::size_t>(part)] = sum;
                parts_meet();
            });
            const int want = round * count * (count + 1) / 2;
            EXPECT_EQ(sums, std::vector<int>(static_cast<std::size_t>(count), want)) << "round " << round;
        }
    }
}

TEST_F(PoolTest, ASplitInsideAPartRunsInThatPartAlone)
{
    set_thread_count(3);
    std::atomic<int> inner_runs = 0;
    run_split([&](int, int) {
        run_split([&](int part, int parts) {
            EXPECT_EQ(part, 0);
            EXPECT_EQ(parts, 1);
            ++inner_runs;
        });
    });
    EXPECT_EQ(inner_runs.load(), 3);
}

TEST_F(PoolTest, OneThreadRunsThePartInTheCaller)
{
    set_thread_count(1);
    std::thread::id id;
    int seen_parts = 0;
    run_split([&](int part, int parts) {
        EXPECT_EQ(part, 0);
        seen_parts = parts;
        id = std::this_thread::get_id();
        parts_meet();  // nothing to wait for
    });
    EXPECT_EQ(seen_parts, 1);
    EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(PoolTest, CountsOutsideTheRangeAreClamped)
{
    set_thread_count(0);
    EXPECT_EQ(thread_count(), 1);
    set_thread_count(-3);
    EXPECT_EQ(thread_count(), 1);
    set_thread_count(max_threads + 5);
    EXPECT_EQ(thread_count(), max_threads);
}

TEST(Shares, CoverEveryItemOnceInOrderAsEvenlyAsPossible)
{
    for (const int parts : {1, 2, 3, 4, 7, 16}) {
        for (const int items : {0, 1, 2, 3, 5, 16, 17, 1000, 1 << 19}) {
            EXPECT_EQ(share_start(0, parts, items), 0);
            EXPECT_EQ(share_start(parts, parts, items), items);
            for (int part = 0; part < parts; ++part) {
                const int size = share_start(part + 1, parts, items) - share_start(part, parts, items);
                EXPECT_GE(size, items / parts) << parts << " parts, " << items << " items";
                EXPECT_LE(size, (items + parts - 1) / parts) << parts << " parts, " << items << " items";
            }
        }
    }
}

}  // namespace
