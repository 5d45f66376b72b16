#include "threads/pool.hpp"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

int affinity_cpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return 1;
    }
    return CPU_COUNT(&set);
}

int clamp_count(int count, int limit)
{
    return count < 1 ? 1 : (count > limit ? limit : count);
}

// How far each share of the round's items has been claimed (item_claims),
// each counter on a cache line of its own; cleared by the last part to
// arrive at a meeting, while all the others wait there.
struct alignas(64) claim_counter {
    std::atomic<int> claimed = 0;
};
claim_counter claims[max_threads];

void clear_claims(int parts)
{
    for (int part = 0; part < parts; ++part) {
        claims[part].claimed.store(0, std::memory_order_relaxed);
    }
}

// Where the threads of a team wait for each other: the last to arrive
// opens the next round. The others spin for a while before they sleep:
// most waits (between the sweeps of a product, between the products of a
// division) are shorter than a millisecond, and a sleeping thread of a
// virtual machine takes far longer than that to wake. (std::barrier sleeps
// after a few microseconds: with it, a product of 2^19 on two threads
// took from 8 to 16 ms, as long as on one, whenever serial work came
// between products.)
class meeting {
public:
    explicit meeting(int parts) : parts_(parts) {}

    void arrive_and_wait()
    {
        const unsigned round = round_.load(std::memory_order_acquire);
        if (arrived_.fetch_add(1, std::memory_order_acq_rel) == parts_ - 1) {
            arrived_.store(0, std::memory_order_relaxed);
            clear_claims(parts_);
            round_.fetch_add(1, std::memory_order_release);
            round_.notify_all();
            return;
        }
        wait_for_next(round);
    }

private:
    void wait_for_next(unsigned round)
    {
        using clock = std::chrono::steady_clock;
        constexpr auto spin_time = std::chrono::milliseconds(2);
        constexpr int pauses = 256;  // about ten microseconds
        const clock::time_point start = clock::now();
        for (int spin = 1;; ++spin) {
            if (round_.load(std::memory_order_acquire) != round) {
                return;
            }
            // Past the first few microseconds the wait yields its CPU at
            // every turn: where more threads than CPUs are running (other
            // programs, or a test's four threads on two CPUs), the thread
            // waited for may need it.
            if (spin < pauses) {
                __builtin_ia32_pause();
            } else {
                std::this_thread::yield();
            }
            if (spin % pauses == 0 && clock::now() - start > spin_time) {
                break;
            }
        }
        while (round_.load(std::memory_order_acquire) == round) {
            round_.wait(round, std::memory_order_acquire);
        }
    }

    int parts_;
    std::atomic<int> arrived_ = 0;
    std::atomic<unsigned> round_ = 0;
};

// The threads past the calling one, each waiting at the line for the next
// task. Every thread, the caller included, meets at the same line: once to
// start a task, at each parts_meet, and once when the task is done.
class team {
public:
    explicit team(int count) : parts_(count), line_(count)
    {
        workers_.reserve(static_cast<std::size_t>(count - 1));
        for (int part = 1; part < count; ++part) {
            workers_.emplace_back([this, part] { serve(part); });
        }
    }
    ~team()
    {
        stopping_ = true;
        line_.arrive_and_wait();
    }
    team(const team&) = delete;
    team& operator=(const team&) = delete;

    void run(void (*task)(const void*, int, int), const void* context);
    void meet() { line_.arrive_and_wait(); }

private:
    void serve(int part);

    int parts_;
    meeting line_;
    void (*task_)(const void*, int, int) = nullptr;
    const void* context_ = nullptr;
    bool stopping_ = false;
    std::vector<std::jthread> workers_;  // last: joined before the line goes
};

thread_local bool in_split = false;

class split_scope {
public:
    split_scope() { in_split = true; }
    ~split_scope() { in_split = false; }
    split_scope(const split_scope&) = delete;
    split_scope& operator=(const split_scope&) = delete;
};

void team::serve(int part)
{
    for (;;) {
        line_.arrive_and_wait();
        if (stopping_) {
            return;
        }
        {
            const split_scope scope;
            task_(context_, part, parts_);
        }
        line_.arrive_and_wait();
    }
}

void team::run(void (*task)(const void*, int, int), const void* context)
{
    task_ = task;
    context_ = context;
    line_.arrive_and_wait();
    {
        const split_scope scope;
        task(context, 0, parts_);
    }
    line_.arrive_and_wait();
}

int thread_limit()
{
    return max_threads < build_thread_limit() ? max_threads : build_thread_limit();
}

int chosen_count = 0;  // 0: not read yet
std::unique_ptr<team> running;

}  // namespace

int thread_count()
{
    if (chosen_count == 0) {
        chosen_count = clamp_count(affinity_cpus(), thread_limit());
    }
    return chosen_count;
}

void set_thread_count(int count)
{
    running.reset();
    chosen_count = clamp_count(count, thread_limit());
}

bool inside_split()
{
    return in_split;
}

void run_parts(void (*task)(const void* context, int part, int parts), const void* context)
{
    if (in_split) {
        task(context, 0, 1);
        return;
    }
    if (thread_count() == 1) {
        const split_scope scope;
        task(context, 0, 1);
        return;
    }
    if (!running) {
        running = std::make_unique<team>(thread_count());
    }
    running->run(task, context);
}

// A share is claimed in about this many runs: small enough that a part
// slowed down leaves little of its own share for the others to wait on,
// large enough that its claims cost nothing next to the items.
constexpr int runs_per_share = 16;

item_claims::item_claims(int part, int parts, int items, int least_run)
    : part_(part), parts_(parts), items_(items), victim_(part)
{
    const int share = items / parts;
    run_ = share / runs_per_share > least_run ? share / runs_per_share : least_run;
}

bool item_claims::next(int& first, int& last)
{
    if (parts_ == 1) {
        if (victim_ != part_ || items_ <= 0) {
            return false;
        }
        victim_ = part_ + 1;  // done
        first = 0;
        last = items_;
        return true;
    }
    for (int tried = 0; tried < parts_; ++tried) {
        const int share_first = share_start(victim_, parts_, items_);
        const int share_end = share_start(victim_ + 1, parts_, items_);
        // The counter may run past the share's end: every later claim on
        // it finds it empty.
        std::atomic<int>& claimed = claims[victim_].claimed;
        if (claimed.load(std::memory_order_relaxed) < share_end - share_first) {
            const int at = share_first + claimed.fetch_add(run_, std::memory_order_relaxed);
            if (at < share_end) {
                first = at;
                last = at + run_ < share_end ? at + run_ : share_end;
                return true;
            }
        }
        victim_ = victim_ + 1 == parts_ ? 0 : victim_ + 1;
    }
    return false;
}

void parts_meet()
{
    if (in_split && running) {
        running->meet();
    }
}
