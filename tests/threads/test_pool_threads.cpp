// The pool: every part of a split runs once, on a thread of its own, parts
// meet where they are told to, a split inside a part runs in that part, the
// shares of items cover them all once, in order, and the claims on them
// hand each item to one part.
#include "support/thread_counts.hpp"
#include "threads/pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

using PoolTest = ThreadCountTest;

// Every test uses the ThreadCountTest fixture, so the thread count a case sets is restored
// afterwards. Each test sets a count, then passes run_split a lambda that captures the test's
// locals by reference and receives its part index and the part count. Plain vectors stay race-free
// because each part writes only its own index; counters more than one part touches are atomics.
// Inside a part, parts_meet waits for the other parts. item_claims hands out runs of items, and
// share_start gives the boundaries of each part's share.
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
                // Only part 0 records the count, so no two parts write seen_parts.
                if (part == 0) {
                    seen_parts = parts;
                }
            });
            EXPECT_EQ(seen_parts, count);
            EXPECT_EQ(runs, std::vector<int>(static_cast<std::size_t>(count), 1));
            // Part 0 runs on the calling thread; the other parts need threads of their own.
            EXPECT_EQ(ids[0], std::this_thread::get_id());
            // count distinct thread ids mean no two parts shared a thread.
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
        // The vectors are reused across rounds, and each round writes new values. A part that read
        // before the meeting would pick up the previous round's entries and get a wrong sum.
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
            // For 3 parts in round 2, the entries are 2, 4 and 6, so every part's sum must be 2 *
            // 3 * 4 / 2 = 12.
            const int want = round * count * (count + 1) / 2;
            EXPECT_EQ(sums, std::vector<int>(static_cast<std::size_t>(count), want)) << "round " << round;
        }
    }
}

TEST_F(PoolTest, ASplitInsideAPartRunsInThatPartAlone)
{
    set_thread_count(3);
    // The outer parts run at the same time, so the counter is atomic.
    std::atomic<int> inner_runs = 0;
    run_split([&](int, int) {
        run_split([&](int part, int parts) {
            EXPECT_EQ(part, 0);
            EXPECT_EQ(parts, 1);
            ++inner_runs;
        });
    });
    // One inner run per outer part: three parts, three runs.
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
    // Zero and negative counts become 1, and counts above max_threads become max_threads.
    set_thread_count(0);
    EXPECT_EQ(thread_count(), 1);
    set_thread_count(-3);
    EXPECT_EQ(thread_count(), 1);
    set_thread_count(max_threads + 5);
    EXPECT_EQ(thread_count(), max_threads);
}

// Every part claims until nothing is left; part 0 starts only when the
// others have finished, so all of its share has gone to them. Then the
// parts meet and claim the same items again: the claims start afresh.
TEST_F(PoolTest, ClaimsHandEveryItemToOnePartAndTheOthersTakeOverASlowOne)
{
    for (const int count : thread_counts) {
        set_thread_count(count);
        for (const int items : {0, 1, 5, 64, 1000}) {
            for (const int least_run : {1, 3}) {
                SCOPED_TRACE(testing::Message() << count << " threads, " << items << " items, runs of "
                                                << least_run);
                // Round r's item i is recorded at slot r * items + i, so the two rounds' claims
                // are kept apart.
                std::vector<std::atomic<int>> claimed_by(static_cast<std::size_t>(2 * items));
                for (auto& owner : claimed_by) {
                    owner = -1;
                }
                std::atomic<int> claims_twice = 0;
                std::atomic<int> short_runs = 0;
                std::atomic<int> finished = 0;
                run_split([&](int part, int parts) {
                    for (int round = 0; round < 2; ++round) {
                        // With one thread parts - 1 is 0, so part 0 does not wait and claims
                        // everything itself.
                        if (round == 0 && part == 0) {
                            while (finished.load() < parts - 1) {
                                std::this_thread::yield();
                            }
                        }
                        // A fresh item_claims for each round; the second round must again hand out
                        // all items.
                        item_claims claims(part, parts, items, least_run);
                        for (int first, last; claims.next(first, last);) {
                            // Only the last run of a share may be shorter.
                            bool share_end = false;
                            for (int k = 1; k <= parts; ++k) {
                                // A run [first, last) that ends exactly at some share's end is
                                // allowed to be short.
                                share_end = share_end || last == share_start(k, parts, items);
                            }
                            // A run counts as short only if it is under least_run and does not end
                            // a share.
                            short_runs += last - first >= least_run || share_end ? 0 : 1;
                            for (int item = first; item < last; ++item) {
                                int none = -1;
                                // Exchanging -1 for the part's index fails if another part already
                                // claimed the item, which counts as a double claim.
                                if (!claimed_by[static_cast<std::size_t>(round * items + item)]
                                         .compare_exchange_strong(none, part)) {
                                    ++claims_twice;
                                }
                            }
                        }
                        // finished grows in both rounds, but only its value during round 0 matters
                        // to part 0's wait. The meeting that follows keeps round 1 from starting
                        // before every part has left round 0.
                        ++finished;
                        parts_meet();
                    }
                });
                EXPECT_EQ(claims_twice.load(), 0);
                EXPECT_EQ(short_runs.load(), 0);
                for (int round = 0; round < 2; ++round) {
                    for (int item = 0; item < items; ++item) {
                        const int owner = claimed_by[static_cast<std::size_t>(round * items + item)];
                        ASSERT_GE(owner, 0) << "round " << round << ", item " << item;
                        // With more than one thread, part 0 must get nothing in round 0; with one
                        // thread it must take every item.
                        if (round == 0 && count > 1) {
                            EXPECT_NE(owner, 0) << "item " << item;
                        }
                    }
                }
            }
        }
    }
}

TEST(Shares, CoverEveryItemOnceInOrderAsEvenlyAsPossible)
{
    for (const int parts : {1, 2, 3, 4, 7, 16}) {
        for (const int items : {0, 1, 2, 3, 5, 16, 17, 1000, 1 << 19}) {
            // The shares start at 0 and the last one ends at `items`, so together they cover every
            // item.
            EXPECT_EQ(share_start(0, parts, items), 0);
            EXPECT_EQ(share_start(parts, parts, items), items);
            for (int part = 0; part < parts; ++part) {
                // For 3 parts and 17 items, every share must hold 5 or 6 items, between
                // floor(17/3) and ceil(17/3).
                const int size = share_start(part + 1, parts, items) - share_start(part, parts, items);
                EXPECT_GE(size, items / parts) << parts << " parts, " << items << " items";
                EXPECT_LE(size, (items + parts - 1) / parts) << parts << " parts, " << items << " items";
            }
        }
    }
}

}  // namespace
