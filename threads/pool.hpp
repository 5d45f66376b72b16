// The run's threads: as many as the CPUs the process may run on (its
// affinity mask), started once, on the first split, and kept until the
// program ends. A split hands a task to every thread at once, the calling
// thread included as part 0; a process held to one CPU (taskset -c 0)
// starts no thread and runs every task in the calling thread.
//
// Only the arithmetic's calling thread splits work; a part never splits
// again (inside_split), so a product called from a part runs in that part
// alone.
#pragma once

// The most threads a run uses, whatever the machine has.
inline constexpr int max_threads = 16;

// The threads a split uses: the CPUs of the affinity mask, from 1 to
// max_threads, read once; 1 in the reference build.
int thread_count();

// For tests and benchmarks: sets the thread count (clamped to 1 ..
// max_threads, 1 in the reference build) and stops the threads of the old
// count; the next split starts the new ones. Not during a split.
void set_thread_count(int count);

// Whether this thread is running a part of a split.
bool inside_split();

// Runs task(context, part, parts) for part = 0 .. parts - 1 at the same
// time, part 0 on the calling thread, and returns when every part has
// returned: parts = thread_count(), or 1 (part 0 alone, in the calling
// thread) inside a split. Everything written before the call is visible to
// every part, and everything a part writes is visible after the call.
void run_parts(void (*task)(const void* context, int part, int parts), const void* context);

// The same for a callable f(int part, int parts).
template <class F>
void run_split(const F& f)
{
    run_parts([](const void* context, int part, int parts) { (*static_cast<const F*>(context))(part, parts); },
              &f);
}

// Inside a split of more than one part: waits until every part has reached
// this point (all the parts must call it equally often). A waiting thread
// stays awake for up to two milliseconds (spinning, then yielding its CPU
// at every turn) before it sleeps, as do the threads waiting for the next
// split.
void parts_meet();

// The thread limit of this build: max_threads in the default build, 1 in
// the reference build, which stays one-threaded (select_fast.cpp,
// reference/select_reference.cpp).
int build_thread_limit();

// The first item of part `part` when `items` items are shared among
// `parts` parts as evenly as possible, in order: part k takes items
// share_start(k) .. share_start(k + 1) - 1.
constexpr int share_start(int part, int parts, int items)
{
    return static_cast<int>(static_cast<long long>(items) * part / parts);
}

// The items of one round of a split (from one meeting of its parts to the
// next) handed out while the parts work, so that a part slowed down (its
// CPU shared with other work) does less of them. Part k takes its own
// equal share (share_start) a run of items at a time, from the front; when
// that is done, it takes runs from the fronts of the other shares that are
// still unclaimed. Every item goes to exactly one part; which part it goes
// to may change from run to run, so what an item computes must not depend
// on it. The claims start afresh at every meeting (parts_meet, and the
// start and the end of a split); every part of the split must call next
// until it returns false before it meets the others. With one part, next
// returns all the items at once, and the claims of a split are untouched.
class item_claims {
public:
    // least_run: the fewest items a claim takes (but for the last of a
    // share).
    item_claims(int part, int parts, int items, int least_run = 1);

    // The next run of items for this part, first .. last - 1 (first <
    // last); false when every item of the round has been claimed.
    bool next(int& first, int& last);

    // The same a few items at a time: the next at most `most` items of the
    // current run (claiming a new run when it is used up), start .. start +
    // count - 1.
    bool take(int most, int& start, int& count)
    {
        if (at_ == end_ && !next(at_, end_)) {
            return false;
        }
        count = end_ - at_ < most ? end_ - at_ : most;
        start = at_;
        at_ += count;
        return true;
    }

private:
    int part_;
    int parts_;
    int items_;
    int run_;     // items per claim
    int victim_;  // the share claimed from now: part_ first, then the others
    int at_ = 0;   // take: the next item of the current run
    int end_ = 0;  // take: the end of the current run
};

// Work is shared among the threads from this many items on: the elements
// of a pass over an array (copies, fills, sums element by element, the
// search for leading zeros) or of a normalization, and the length of a
// product's operands. Shorter work runs on the calling thread alone, where
// a split's start and meetings would cost more than they save.
inline constexpr int split_from = 1 << 14;

// f(first, last) for items first .. last - 1: over every part's share of
// items 0 .. count - 1 at once from split_from items on, else once
// over all of them here. f must not depend on the order of the items.
template <class F>
void for_shares(int count, const F& f)
{
    if (count < split_from) {
        f(0, count);
        return;
    }
    run_split([&](int part, int parts) {
        f(share_start(part, parts, count), share_start(part + 1, parts, count));
    });
}
