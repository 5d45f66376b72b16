#include "fast/tables.hpp"

#include "fast/batch.hpp"
#include "threads/pool.hpp"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace fast {

alignas(64) double twiddle_re[longest_transform];
alignas(64) double twiddle_im[longest_transform];
alignas(64) double long_weight_re[longest_transform];
alignas(64) double long_weight_im[longest_transform];

namespace {

// The negated sines of the batches: twiddles of b groups at [b + i],
// weights of length n at [n + j].
double negated_twiddle_im[fft_batch_max_length];
double negated_weight_im[2 * fft_batch_max_length];

std::atomic<bool> tables_symmetric = true;

// ---------------------------------------------------------------------------
// The entries, a stretch [first, last) at a time.

std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// Stores (cos phi, sin phi) for phi = m * step and checks that the inverse
// angle m * (-step) gives (cos phi, -sin phi) bit for bit. The negated step
// goes through a volatile so that the compiler cannot rewrite cos(-x) as
// cos(x) here: it is the platform's own cos(-x) that is compared.
void fill_entry(double* re, double* im, int m, double step)
{
    const double phi = static_cast<double>(m) * step;
    *re = std::cos(phi);
    *im = std::sin(phi);
    volatile double negated = -step;
    const double inverse_phi = static_cast<double>(m) * negated;
    if (bits(std::cos(inverse_phi)) != bits(*re) || bits(std::sin(inverse_phi)) != bits(-*im)) {
        tables_symmetric.store(false, std::memory_order_relaxed);
    }
}

// The twiddles of the passes of b groups, entries first .. last - 1.
void fill_twiddles(int b, int first, int last)
{
    const double s = 4.0 * std::atan(1.0) / b;
    for (int i = first; i < last; ++i) {
        fill_entry(twiddle_re + b + i, twiddle_im + b + i, b - 1 - i, s);
    }
}

// The weights of half the longest length: the odd entries of the longest
// length's table, weight j at 2j + 1.
void fill_half_weights(int first, int last)
{
    const int half = longest_transform / 2;
    const double u = 2.0 * std::atan(1.0) / half;
    for (int j = first; j < last; ++j) {
        fill_entry(long_weight_re + 2 * j + 1, long_weight_im + 2 * j + 1, half - 1 - j, u);
    }
}

// The even entries of the longest length's weights, entry 2h at 2h.
void fill_even_weights(int first, int last)
{
    const double u = 2.0 * std::atan(1.0) / longest_transform;
    for (int h = first; h < last; ++h) {
        fill_entry(long_weight_re + 2 * h, long_weight_im + 2 * h, longest_transform - 1 - 2 * h, u);
    }
}

// The negated sines of length n (up to fft_batch_max_length), from the
// built twiddles and weights.
void fill_negated_sines(int n)
{
    for (int b = 1; b <= n / 2; b *= 2) {
        const complex_table w = twiddles_of(b);
        for (int i = 0; i < b; ++i) {
            negated_twiddle_im[b + i] = -w.im[i];
        }
    }
    const complex_table w = weights_of(n);
    for (int j = 0; j < n; ++j) {
        negated_weight_im[n + j] = -w.im[j];
    }
}

// ---------------------------------------------------------------------------
// Built once per length. The first to ask for a length builds its tables
// under a lock (the threads of a tree level may ask at once, and wait);
// outside a split the entries are shared among all the threads
// (for_shares), inside one the asking part fills them alone.

bool twiddles_built[longest_transform_passes] = {};  // by log2 b
bool half_weights_built = false;
bool full_weights_built = false;
std::mutex building;

// The twiddles of the passes of 2^level groups.
void build_twiddles(int level)
{
    if (twiddles_built[level]) {
        return;
    }
    const int b = 1 << level;
    for_shares(b, [&](int first, int last) { fill_twiddles(b, first, last); });
    twiddles_built[level] = true;
}

void build_long_weights(int n)
{
    const int half = longest_transform / 2;
    if (!half_weights_built) {
        for_shares(half, [&](int first, int last) { fill_half_weights(first, last); });
        half_weights_built = true;
    }
    if (n == longest_transform && !full_weights_built) {
        for_shares(half, [&](int first, int last) { fill_even_weights(first, last); });
        full_weights_built = true;
    }
}

// Everything a transform of length n reads.
void build_tables(int n)
{
    const int passes = std::countr_zero(static_cast<unsigned>(n));
    for (int level = 0; level < passes; ++level) {
        build_twiddles(level);
    }
    if (n <= longest_transform / 4) {
        build_twiddles(passes + 1);  // 2n groups: the weights of length n
    } else {
        build_long_weights(n);
    }
}

// build(n) the first time done is asked for, under the lock; every caller
// returns with it done.
void once(std::atomic<bool>& done, void (*build)(int), int n)
{
    if (!done.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(building);
        if (!done.load(std::memory_order_relaxed)) {
            build(n);
            done.store(true, std::memory_order_release);
        }
    }
}

}  // namespace

bool tables_ready(int n)
{
    if (n > longest_transform) {
        return false;
    }
    static std::atomic<bool> ready[longest_transform_passes + 1] = {};
    once(ready[std::countr_zero(static_cast<unsigned>(n))], build_tables, n);
    return tables_symmetric.load(std::memory_order_relaxed);
}

bool negated_sines_ready(int n)
{
    if (n > fft_batch_max_length || !tables_ready(n)) {
        return false;
    }
    static std::atomic<bool>
        ready[std::countr_zero(static_cast<unsigned>(fft_batch_max_length)) + 1] = {};
    once(ready[std::countr_zero(static_cast<unsigned>(n))], fill_negated_sines, n);
    return true;
}

complex_table twiddles_of(int b)
{
    return {twiddle_re + b, twiddle_im + b};
}

complex_table weights_of(int n)
{
    if (n <= longest_transform / 4) {
        return {twiddle_re + 2 * n + n, twiddle_im + 2 * n + n};
    }
    return {long_weight_re, long_weight_im};
}

const double* negated_twiddle_sines()
{
    return negated_twiddle_im;
}

const double* negated_weight_sines(int n)
{
    return negated_weight_im + n;
}

}  // namespace fast
