// The fast product against the reference product, bit for bit: every
// output element and the rounding error, at every length from 2 to 2^17
// (2^18, the longest, in test_fft_fast_slow.cpp), for random and structured operands, in
// both digit forms, at the smallest and the largest element radix, on each
// instruction path (the tables: test_tables.cpp).
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "fast/dispatch.hpp"
#include "fast/fft_fast.hpp"
#include "reference/fft_product.hpp"
#include "support/fft_fast_compare.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int longest = max_working_length / 2;

TEST(FftFast, PortablePathMatchesReferenceBitForBit)
{
    compare_lengths(simd_path::portable, 2, longest);
}

TEST(FftFast, Avx2PathMatchesReferenceBitForBit)
{
    if (!simd_avx2_available()) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    compare_lengths(simd_path::avx2, 2, longest);
}

TEST(FftFast, Avx512PathMatchesReferenceBitForBit)
{
    if (!simd_avx512_available()) {
        GTEST_SKIP() << "this processor has no AVX-512F, VL and DQ";
    }
    compare_lengths(simd_path::avx512, 2, longest);
}

// The operands are read, never written, and a product that follows another
// of a different length still matches (the tables hold every length).
TEST(FftFast, OperandsUntouchedAndLengthsInterleaved)
{
    element_radix = 100000.0;
    digit_mode = -1;
    std::mt19937_64 rng(77);
    const int lengths[] = {1 << 12, 8, 1 << 16, 2, 64, 1 << 12};
    for (const int n : lengths) {
        fill(pattern::random, first.data(), n, element_radix, digit_mode, rng);
        fill(pattern::random, second.data(), n, element_radix, digit_mode, rng);
        const std::vector<double> a_copy(first.begin(), first.begin() + n);
        const std::vector<double> b_copy(second.begin(), second.begin() + n);
        const double want_error = mul_elements_fft_reference(first.data(), second.data(),
                                                             want.data(), n, fft_work);
        const double got_error = mul_elements_fft_fast(first.data(), second.data(), got.data(), n,
                                                       fft_work);
        EXPECT_EQ(bits(got_error), bits(want_error)) << "n = " << n;
        EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof(double) * 2 * n), 0) << "n = " << n;
        EXPECT_EQ(std::memcmp(first.data(), a_copy.data(), sizeof(double) * n), 0) << "n = " << n;
        EXPECT_EQ(std::memcmp(second.data(), b_copy.data(), sizeof(double) * n), 0) << "n = " << n;
    }
}

// The work area may start anywhere: the long transforms move their buffers
// to its first cache-line boundary and stay within its 6n doubles.
TEST(FftFast, AnyAlignmentOfTheWorkArea)
{
    element_radix = 100000.0;
    digit_mode = -1;
    std::mt19937_64 rng(5);
    const int n = 1 << 13;
    fill(pattern::random, first.data(), n, element_radix, digit_mode, rng);
    fill(pattern::random, second.data(), n, element_radix, digit_mode, rng);
    const double want_error = mul_elements_fft_reference(first.data(), second.data(), want.data(),
                                                         n, fft_work);
    for (int offset = 0; offset < 8; ++offset) {
        double* work = fft_work + 1 + offset;
        work[-1] = guard;
        work[6 * n] = guard;
        const double got_error = mul_elements_fft_fast(first.data(), second.data(), got.data(), n,
                                                       work);
        EXPECT_EQ(bits(got_error), bits(want_error)) << "offset " << offset;
        EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof(double) * 2 * n), 0)
            << "offset " << offset;
        EXPECT_EQ(work[-1], guard) << "offset " << offset;
        EXPECT_EQ(work[6 * n], guard) << "offset " << offset;
    }
}

// Outputs past 2^51, where the quick rounding of the last sweep gives way
// to a second pass with the library's floor: operands far outside the digit
// range (the product does not require them inside it), so that some outputs
// are huge and others small, one huge element alone, so that a single
// lane of a single vector starts the second pass, and one element of
// 2^36 + 1 alone, whose odd multiples by the other operand's digits fall
// between 2^51 and 2^52, of either sign, where the quick rounding would be
// off by one or by a half. At every length, short and long, on each path,
// bit for bit with the reference.
TEST(FftFast, OutputsPastTheQuickRoundingMatchTheReference)
{
    element_radix = 100000.0;
    digit_mode = -1;
    const simd_path paths[] = {simd_path::portable, simd_path::avx2,
                                   simd_path::avx512};
    std::mt19937_64 rng(4051);
    std::uniform_int_distribution<long long> wide(-(1LL << 26), 1LL << 26);
    std::uniform_int_distribution<long long> digit(-50000, 50000);
    int failures = 0;
    for (const simd_path path : paths) {
        set_simd_path(path);
        for (int n = 2; n <= (1 << 13); n *= 2) {
            for (int shape = 0; shape < 3; ++shape) {
                for (int i = 0; i < n; ++i) {
                    first[i] = static_cast<double>(shape == 0 ? wide(rng) : 0);
                    second[i] = static_cast<double>(digit(rng));
                }
                if (shape == 1) {
                    first[static_cast<std::size_t>(n / 3)] = 1099511627776.0;  // 2^40
                }
                if (shape == 2) {
                    first[static_cast<std::size_t>(n / 3)] = 68719476737.0;  // 2^36 + 1
                }
                const double want_error = mul_elements_fft_reference(first.data(), second.data(),
                                                                     want.data(), n, fft_work);
                const double got_error = mul_elements_fft_fast(first.data(), second.data(),
                                                               got.data(), n, fft_work);
                bool same = bits(got_error) == bits(want_error);
                for (int i = 0; same && i < 2 * n; ++i) {
                    same = bits(got[i]) == bits(want[i]);
                }
                if (!same && ++failures <= 10) {
                    ADD_FAILURE() << "path " << static_cast<int>(path) << ", n = " << n
                                  << ", shape " << shape << ": error " << exact(got_error)
                                  << " want " << exact(want_error);
                }
            }
        }
    }
    set_simd_path(simd_path::automatic);
    EXPECT_EQ(failures, 0);
}

}  // namespace
