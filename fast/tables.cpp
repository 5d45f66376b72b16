#include "fast/tables.hpp"

#include "fast/fft_fast.hpp"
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

bool twiddles_built[longest_transform_passes] = {};  // by log2 b
bool half_weights_built = false;
bool full_weights_built = false;
std::atomic<bool> tables_symmetric = true;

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

void build_long_weights(int n)
{
    const int half = longest_transform / 2;
    if (!half_weights_built) {
        const double u = 2.0 * std::atan(1.0) / half;
        for_shares(half, [&](int first, int last) {
            for (int j = first; j < last; ++j) {
                fill_entry(long_weight_re + 2 * j + 1, long_weight_im + 2 * j + 1, half - 1 - j, u);
            }
        });
        half_weights_built = true;
    }
    if (n == longest_transform && !full_weights_built) {
        const double u = 2.0 * std::atan(1.0) / longest_transform;
        for_shares(half, [&](int first, int last) {
            for (int h = first; h < last; ++h) {
                fill_entry(long_weight_re + 2 * h, long_weight_im + 2 * h, longest_transform - 1 - 2 * h, u);
            }
        });
        full_weights_built = true;
    }
}

// Everything a transform of length n reads.
void build_twiddles(int b)
{
    const int level = std::countr_zero(static_cast<unsigned>(b));
    if (twiddles_built[level]) {
        return;
    }
    const double s = 4.0 * std::atan(1.0) / b;
    for_shares(b, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            fill_entry(twiddle_re + b + i, twiddle_im + b + i, b - 1 - i, s);
        }
    });
    twiddles_built[level] = true;
}

void build_tables(int n)
{
    for (int b = 1; b <= n / 2; b *= 2) {
        build_twiddles(b);
    }
    if (n <= longest_transform / 4) {
        build_twiddles(2 * n);
    } else {
        build_long_weights(n);
    }
}

}  // namespace

bool tables_ready(int n)
{
    if (n > longest_transform) {
        return false;
    }
    static std::atomic<bool> ready[longest_transform_passes + 1] = {};
    static std::mutex building;
    const int level = std::countr_zero(static_cast<unsigned>(n));
    if (!ready[level].load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(building);
        if (!ready[level].load(std::memory_order_relaxed)) {
            build_tables(n);
            ready[level].store(true, std::memory_order_release);
        }
    }
    return tables_symmetric.load(std::memory_order_relaxed);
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

}  // namespace fast

int fft_fast_max_length()
{
    return fast::longest_transform;
}

bool fft_fast_tables_usable(int n)
{
    return fast::tables_ready(n);
}

void fft_fast_weight(int n, int j, double* c, double* s)
{
    fast::tables_ready(n);
    if (n == fast::longest_transform / 2) {
        *c = fast::long_weight_re[2 * j + 1];
        *s = fast::long_weight_im[2 * j + 1];
        return;
    }
    const fast::complex_table w = fast::weights_of(n);
    *c = w.re[j];
    *s = w.im[j];
}

void fft_fast_twiddle(int b, int i, double* c, double* s)
{
    fast::build_twiddles(b);
    const fast::complex_table w = fast::twiddles_of(b);
    *c = w.re[i];
    *s = w.im[i];
}
