#include "bignum/long_number.hpp"

#include "threads/pool.hpp"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

double element_radix = 100000.0;
int digit_mode = -1;

double pi_sum[array_elements];
double atan_sum[array_elements + 3];
double x_power[array_elements];
double work_t[array_elements + 3];
double drm_num[array_elements + 3];
double drm_den[array_elements];
double work_u[work_u_doubles];
double fft_work[fft_work_doubles];
double next_odd;
std::FILE* report_file;

namespace {

// to[i] = from[i] for i = 0 .. n - 1 on this thread alone; the two may
// overlap.
void copy_run(const double* from, double* to, int n)
{
    std::memmove(to, from, sizeof(double) * static_cast<std::size_t>(n));
}

// Zero runs are looked for a block of elements at a time.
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

// The number of zero elements at the start of e[0 .. count - 1]. The
// threads take the blocks in turn (part k blocks k, k + parts, ...), so
// that they all work within the run of zeros, however long it is, and
// stop at the first block that holds a nonzero element or lies past one
// found; the zeros within that block are then counted here.
int leading_zero_count(const double* e, int count)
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
            if (!all_zeros(e + start, min_int(zero_block, count - start))) {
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
    int s = min_int(first_nonzero.load(std::memory_order_relaxed) * zero_block, count);
    while (s < count && e[s] == 0.0) {
        ++s;
    }
    return s;
}

// Above this shift an overlapping copy toward lower addresses is shared
// among the threads in rounds, if there are few enough of them.
constexpr int carried_most = 512;
constexpr int most_rounds = 16;
static_assert(split_from / max_threads > carried_most,
              "a part's share is longer than the sources it carries");

// dst[i] = src[i] for i = 0 .. count - 1 where dst = src - shift lies
// below src and the two overlap (0 < shift < count).
void move_down(const double* src, double* dst, int count)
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
    // Rounds of `shift` elements, in order: a round reads what the next one
    // writes, and the parts share each round.
    run_split([&](int part, int parts) {
        for (int start = 0; start < count; start += shift) {
            const int length = min_int(shift, count - start);
            const int first = start + share_start(part, parts, length);
            const int last = start + share_start(part + 1, parts, length);
            copy_run(src + first, dst + first, last - first);
            if (parts > 1) {
                parts_meet();
            }
        }
    });
}

}  // namespace

void normalize_elements_reference(double* a, int count)
{
    if (count <= 1) {
        return;  // also keeps count - 1 from overflowing
    }
    const double radix = element_radix;

    // Carry pass. The quotient is truncated in double precision: it equals
    // the 32-bit truncation wherever that fits, and cannot overflow for the
    // convolution outputs of long products, which may pass 2^31 * R.
    // Afterwards -R < a[i] < R for i >= 1, with the sign of the carried value.
    for (int i = count - 1; i >= 1; --i) {
        const double q = std::trunc(a[i] / radix);
        a[i] = a[i] - q * radix;
        a[i - 1] = a[i - 1] + q;
    }

    // Range pass: one correction per entry suffices, since a[i - 1] leaves
    // the carry pass strictly inside (-R, R) and the +-1 keeps it in [-R, R].
    if (digit_mode >= 0) {
        for (int i = count - 1; i >= 1; --i) {
            if (a[i] < 0.0) {
                a[i - 1] = a[i - 1] - 1.0;
                a[i] = a[i] + radix;
            }
        }
    } else {
        const double half = radix / 2.0;  // a half-integer when R is odd
        for (int i = count - 1; i >= 1; --i) {
            if (a[i] > half) {
                a[i - 1] = a[i - 1] + 1.0;
                a[i] = a[i] - radix;
            } else if (a[i] < -half) {
                a[i - 1] = a[i - 1] - 1.0;
                a[i] = a[i] + radix;
            }
        }
    }
}

void strip_leading_zeros(double* a, int count)
{
    if (count <= 0) {
        return;
    }
    const double exponent = a[0];
    const int s = leading_zero_count(a + 1, count);
    if (s > 0) {
        copy_elements(a + 1 + s, a + 1, count - s);
        fill_elements(0, a + count - s + 1, s);
    }
    a[0] = exponent - s;
}

void make_integer(double* a, int count)
{
    if (count <= 0) {
        return;
    }
    a[0] = count;
    strip_leading_zeros(a, count);
}

void copy_elements(const double* src, double* dst, int count)
{
    if (count <= 0) {
        return;
    }
    // An ascending copy toward lower addresses (or between disjoint arrays)
    // is what memmove does too; toward higher addresses an overlapping
    // ascending copy repeats its first entries, and so does this one.
    if (dst + count <= src || dst >= src + count) {
        // Disjoint: any share may go first.
        for_shares(count, [&](int first, int last) {
            copy_run(src + first, dst + first, last - first);
        });
        return;
    }
    if (dst < src) {
        move_down(src, dst, count);
        return;
    }
    if (dst == src) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        dst[i] = src[i];
    }
}

void fill_elements(int value, double* dst, int count)
{
    const double v = value;
    for_shares(count, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            dst[i] = v;
        }
    });
}

void set_small_integer(int value, double* a, int count)
{
    if (count <= 0) {
        return;
    }
    a[0] = 1.0;
    a[1] = value;
    fill_elements(0, a + 2, count - 1);
}

int int_power(int base, int e)
{
    int result = 1;
    for (int i = 0; i < e; ++i) {
        result *= base;
    }
    return result;
}

int min_int(int a, int b)
{
    return a <= b ? a : b;
}

int floor_log2(int a)
{
    return static_cast<int>(std::log(a + 0.5) / std::log(2.0));
}
