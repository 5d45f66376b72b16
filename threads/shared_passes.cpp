#include "threads/shared_passes.hpp"

#include "threads/pool.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// to[i] = from[i] for i = 0 .. n - 1 on this thread alone; the two may
// overlap.
void copy_run(const double* from, double* to, int n)
{
    std::memmove(to, from, sizeof(double) * static_cast<std::size_t>(n));
}

// Zero runs are looked for a block of entries at a time.
constexpr int zero_block = 2048;

// Whether e[0 .. len - 1] are all zeros of either sign: with the sign bit
// shifted out, only +0 and -0 leave no bit set.
bool all_zeros(const double* e, int len)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < len; ++i) {
        bits |= std::bit_cast<std::uint64_t>(e[i]) << 1;
    }
    return bits == 0;
}

// Above this shift an overlapping copy toward lower addresses is shared
// among the threads in rounds, if there are few enough of them.
constexpr int carried_most = 512;
constexpr int most_rounds = 16;
static_assert(split_from / max_threads > carried_most,
              "a part's share is longer than the sources it carries");

}  // namespace

// The threads take the blocks in turn (part k blocks k, k + parts, ...), so
// that they all work within the run of zeros, however long it is, and stop
// at the first block that holds a nonzero entry or lies past one found; the
// zeros within that block are then counted here.
int shared_leading_zero_count(const double* e, int count)
{
    const int blocks = (count + zero_block - 1) / zero_block;
    std::atomic<int> first_nonzero = blocks;
    const auto scan = [&](int part, int parts) {
        for (int b = part; b < blocks; b += parts) {
            int found = first_nonzero.load(std::memory_order_relaxed);
            if (b > found) {
                return;
            }
            const int start = b * zero_block;
            if (!all_zeros(e + start, std::min(zero_block, count - start))) {
                while (b < found && !first_nonzero.compare_exchange_weak(found, b, std::memory_order_relaxed)) {
                }
                return;
            }
        }
    };
    if (count < split_from) {
        scan(0, 1);
    } else {
        run_split(scan);
    }
    int s = std::min(first_nonzero.load(std::memory_order_relaxed) * zero_block, count);
    while (s < count && e[s] == 0.0) {
        ++s;
    }
    return s;
}

void shared_copy(const double* src, double* dst, int count)
{
    // Disjoint: any share may go first.
    for_shares(count, [&](int first, int last) {
        copy_run(src + first, dst + first, last - first);
    });
}

void shared_move_down(const double* src, double* dst, int count)
{
    const int shift = static_cast<int>(src - dst);
    if (count < split_from || (shift > carried_most && (count + shift - 1) / shift > most_rounds)) {
        copy_run(src, dst, count);
        return;
    }
    if (shift <= carried_most) {
        // Every part moves its own share of dst. The last `shift` of its
        // sources lie in the next share, which the next part overwrites:
        // each part carries them aside before the parts meet, and no part
        // writes before then. A share is longer than carried_most.
        run_split([&](int part, int parts) {
            const int first = share_start(part, parts, count);
            const int last = share_start(part + 1, parts, count);
            double carried[carried_most];
            copy_run(src + last - shift, carried, shift);
            if (parts > 1) {
                parts_meet();
            }
            copy_run(src + first, dst + first, last - first - shift);
            copy_run(carried, dst + last - shift, shift);
        });
        return;
    }
    // Rounds of `shift` entries, in order: a round reads what the next one
    // writes, and the parts share each round.
    run_split([&](int part, int parts) {
        for (int start = 0; start < count; start += shift) {
            const int length = std::min(shift, count - start);
            const int first = start + share_start(part, parts, length);
            const int last = start + share_start(part + 1, parts, length);
            copy_run(src + first, dst + first, last - first);
            if (parts > 1) {
                parts_meet();
            }
        }
    });
}

void shared_fill(double value, double* dst, int count)
{
    for_shares(count, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            dst[i] = value;
        }
    });
}
