// The fast product against the reference product, bit for bit: operands
// of every pattern, both digit forms, both radix extremes, on one
// instruction path over a range of lengths. Shared by the test of every
// length up to 2^18 and the slow test of the longest length.
#pragma once

#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "fast/dispatch.hpp"
#include "fast/fft_fast.hpp"
#include "fast/tables.hpp"
#include "reference/fft_product.hpp"
#include "support/exact_doubles.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Each comparison in compare_lengths runs through compare_once. compare_lengths picks one SIMD
// path, doubles n from `shortest` to `longest_length`, and tries every digit form, radix and
// pattern at each length. compare_once sets the globals element_radix and digit_mode and fills the
// shared file-scope buffers from a seeded generator. It puts `guard` just past the 2n outputs,
// runs the reference and the fast product on the same operands, and returns the first mismatch as
// text. Because the buffers and globals are shared, calls must not overlap. The SIMD path is set
// back to automatic only after the whole sweep.
inline constexpr double guard = 12345.0;

enum class pattern { random, zeros, high, low, alternating, runs, square };

inline const char* name(pattern p)
{
    switch (p) {
    case pattern::random: return "random";
    case pattern::zeros: return "zeros";
    case pattern::high: return "all high";
    case pattern::low: return "all low";
    case pattern::alternating: return "alternating";
    case pattern::runs: return "runs";
    case pattern::square: return "square";
    }
    return "?";
}

struct digit_form {
    const char* label;
    // Negative selects the balanced form in lowest and highest; -1 and 1 are the values
    // compare_lengths passes.
    int mode;  // digit_mode
};

// The extreme elements of a form: balanced -R/2 .. R/2 (rounded inward for
// odd R), standard 0 .. R - 1.
inline double lowest(double radix, int mode)
{
    // For R = 19683 balanced, floor(9841.5) = 9841, so elements run from -9841 to 9841; for R =
    // 456976, from -228488 to 228488.
    return mode < 0 ? -std::floor(radix / 2.0) : 0.0;
}

inline double highest(double radix, int mode)
{
    return mode < 0 ? std::floor(radix / 2.0) : radix - 1.0;
}

// Only the random and square patterns draw from rng. Both operands are filled from one generator,
// so the second operand's values depend on how many draws the first one made.
inline void fill(pattern p, double* a, int n, double radix, int mode, std::mt19937_64& rng)
{
    const double lo = lowest(radix, mode);
    const double hi = highest(radix, mode);
    // Both bounds are inclusive for uniform_int_distribution, so random operands can hit the
    // extremes lo and hi themselves.
    std::uniform_int_distribution<long long> any(static_cast<long long>(lo),
                                                 static_cast<long long>(hi));
    for (int i = 0; i < n; ++i) {
        switch (p) {
        case pattern::random:
        case pattern::square: a[i] = static_cast<double>(any(rng)); break;
        case pattern::zeros: a[i] = 0.0; break;
        case pattern::high: a[i] = hi; break;
        case pattern::low: a[i] = lo; break;
        case pattern::alternating: a[i] = (i % 2 == 0) ? hi : lo; break;
        // Blocks of 37 elements cycle through hi, zero and lo: elements 0..36 are hi, 37..73 are
        // 0, 74..110 are lo, and 111 starts again at hi.
        case pattern::runs: a[i] = ((i / 37) % 3 == 0) ? hi : ((i / 37) % 3 == 1 ? 0.0 : lo); break;
        }
    }
}

// Operand and result buffers for every length up to the longest product.
inline std::vector<double> first(fft_fast_max_length()), second(fft_fast_max_length()),
    want(2 * fft_fast_max_length() + 1), got(2 * fft_fast_max_length() + 1);

// One product both ways; returns an empty string or what differed.
inline std::string compare_once(pattern p, int n, double radix, int mode, std::uint64_t seed)
{
    // Both globals are set on every call and not restored here, so the last comparison's form and
    // radix stay in effect afterwards.
    element_radix = radix;
    digit_mode = mode;
    std::mt19937_64 rng(seed);
    fill(p, first.data(), n, radix, mode, rng);
    fill(p, second.data(), n, radix, mode, rng);
    // A square passes the first operand twice, so the second array is filled but not read.
    const double* b = p == pattern::square ? first.data() : second.data();
    // The products write out[0..2n-1]; the result buffers have 2 * max + 1 entries, so index 2n
    // exists for every length up to the longest. A changed guard shows a write past the end.
    want[2 * n] = guard;
    got[2 * n] = guard;
    const double want_error = mul_elements_fft_reference(first.data(), b, want.data(), n, fft_work);
    const double got_error = mul_elements_fft_fast(first.data(), b, got.data(), n, fft_work);
    if (got[2 * n] != guard) {
        return "wrote past out[2n - 1]";
    }
    // The rounding errors are compared before any element, so a differing error is reported even
    // when every element agrees.
    if (bits(got_error) != bits(want_error)) {
        return "rounding error |" + exact(got_error) + "| want |" + exact(want_error) + "|";
    }
    // Only the first differing element is reported.
    for (int i = 0; i < 2 * n; ++i) {
        if (bits(got[i]) != bits(want[i])) {
            return "out[" + std::to_string(i) + "] = |" + exact(got[i]) + "| want |" +
                   exact(want[i]) + "|";
        }
    }
    return {};
}

inline void compare_lengths(simd_path path, int shortest, int longest_length)
{
    set_simd_path(path);
    const digit_form forms[] = {{"balanced", -1}, {"standard", 1}};
    // These are 27^3 and 26^4. The odd one exercises the inward rounding of the balanced range,
    // and the even one does not.
    const double radices[] = {19683.0, 456976.0};  // base 27, base 26
    const pattern patterns[] = {pattern::random, pattern::zeros, pattern::high, pattern::low,
                                pattern::alternating, pattern::runs, pattern::square};
    int failures = 0;
    // n doubles on each pass, so the lengths tried are shortest, 2 shortest, 4 shortest and so on
    // up to longest_length; shortest must be positive or the loop never ends.
    for (int n = shortest; n <= longest_length; n *= 2) {
        // ASSERT_TRUE returns from compare_lengths at once, so no later length is tried.
        ASSERT_TRUE(fast::tables_ready(n)) << "n = " << n;
        for (const digit_form& form : forms) {
            for (const double radix : radices) {
                for (const pattern p : patterns) {
                    // For n = 1024 and pattern runs (index 5), the seed is 1000003 * 1024 + 5 =
                    // 1024003077. The seed ignores form and radix, so those cases share their
                    // draws.
                    const std::uint64_t seed = 1000003ULL * static_cast<std::uint64_t>(n) +
                                               static_cast<std::uint64_t>(p);
                    const std::string diff = compare_once(p, n, radix, form.mode, seed);
                    // Every failure is counted, but only the first ten print a message, which
                    // keeps a systematic fault from flooding the log.
                    if (!diff.empty() && ++failures <= 10) {
                        ADD_FAILURE() << "n = " << n << ", " << form.label << ", R = " << radix
                                      << ", " << name(p) << ", seed " << seed << ": " << diff;
                    }
                }
            }
        }
    }
    // Setting the path back to automatic keeps the forced path out of later tests.
    set_simd_path(simd_path::automatic);
    EXPECT_EQ(failures, 0);
}
