// Products with kept transforms against the reference product, bit for bit:
// an operand's transform kept in a slot and read back by later products of
// the same length, with fresh products in between, on both instruction
// paths and at every length from 2 to the longest working length.
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "fast/dispatch.hpp"
#include "fast/fft_fast.hpp"
#include "reference/fft_product.hpp"
#include "support/fft_fast_compare.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// One product of a sequence: operands by index into the arrays below, each
// with its slot (no_kept_transform: made afresh).
struct kept_product {
    int a;
    int a_slot;
    int b;
    int b_slot;
};

constexpr int none = no_kept_transform;

// The tree's use of slots: the power (0), a right (1) and a left (2)
// denominator kept and read by several products, fresh products in
// between, squarings of a kept operand and of its copy (array 5 is a copy
// of array 0).
const kept_product three_slots[] = {
    {0, 0, 1, 1}, {2, none, 3, none}, {4, none, 2, 2}, {2, 2, 1, 1},
    {1, 1, 0, 0}, {3, none, 0, 0},    {0, 0, 0, 0},    {5, 0, 5, 0},
};

// The longest length has one slot: the reciprocal's use.
const kept_product one_slot[] = {
    {1, none, 0, 0}, {0, 0, 2, none}, {3, none, 4, none}, {0, 0, 5, 0}, {5, none, 0, 0},
};

constexpr int arrays = 6;

void check_sequence(simd_path path, int n, const kept_product* products, int count,
                    int slots_used)
{
    set_simd_path(path);
    element_radix = 456976.0;
    digit_mode = -1;
    std::mt19937_64 rng(static_cast<unsigned>(n) * 7919u);
    std::vector<std::vector<double>> operand(arrays, std::vector<double>(n));
    for (int k = 0; k < arrays - 1; ++k) {
        fill(k == 3 ? pattern::alternating : pattern::random, operand[k].data(), n, element_radix,
             digit_mode, rng);
    }
    operand[arrays - 1] = operand[0];
    const std::vector<std::vector<double>> saved = operand;
    // The reference works outside fft_work, where the kept transforms live.
    std::vector<double> reference_work(6 * static_cast<std::size_t>(n));

    for (int slot = 0; slot < slots_used; ++slot) {
        keep_transform(operand[slot].data(), n, slot, fft_work_area());
    }
    for (int i = 0; i < count; ++i) {
        const kept_product& p = products[i];
        SCOPED_TRACE("n = " + std::to_string(n) + ", product " + std::to_string(i));
        const double want_error = mul_elements_fft_reference(
            operand[p.a].data(), operand[p.b].data(), want.data(), n, reference_work.data());
        const double got_error =
            mul_elements_kept(operand[p.a].data(), p.a_slot, operand[p.b].data(), p.b_slot,
                              got.data(), n, fft_work_area());
        EXPECT_EQ(bits(got_error), bits(want_error));
        EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof(double) * 2 * n), 0);
    }
    EXPECT_EQ(operand, saved) << "n = " << n << ": an operand was written";
    set_simd_path(simd_path::automatic);
}

void check_every_length(simd_path path)
{
    const int longest = max_working_length;
    for (int n = 2; n <= longest; n *= 2) {
        if (n < longest) {
            check_sequence(path, n, three_slots, std::size(three_slots), 3);
        }
        check_sequence(path, n, one_slot, std::size(one_slot), 1);
    }
}

TEST(KeptTransforms, PortablePathMatchesReferenceBitForBit)
{
    check_every_length(simd_path::portable);
}

TEST(KeptTransforms, Avx2PathMatchesReferenceBitForBit)
{
    if (!simd_avx2_available()) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    check_every_length(simd_path::avx2);
}

TEST(KeptTransforms, Avx512PathMatchesReferenceBitForBit)
{
    if (!simd_avx512_available()) {
        GTEST_SKIP() << "this processor has no AVX-512";
    }
    check_every_length(simd_path::avx512);
}

// Two random balanced operands of n elements, and their reference product
// in want (fft_fast_compare.hpp) with its rounding error.
struct random_pair {
    std::vector<double> a;
    std::vector<double> b;
    double want_error;
};

random_pair random_pair_and_reference(int n, unsigned seed)
{
    std::mt19937_64 rng(seed);
    random_pair pair{std::vector<double>(static_cast<std::size_t>(n)),
                     std::vector<double>(static_cast<std::size_t>(n)), 0.0};
    fill(pattern::random, pair.a.data(), n, element_radix, digit_mode, rng);
    fill(pattern::random, pair.b.data(), n, element_radix, digit_mode, rng);
    std::vector<double> reference_work(6 * static_cast<std::size_t>(n));
    pair.want_error = mul_elements_fft_reference(pair.a.data(), pair.b.data(), want.data(), n,
                                                 reference_work.data());
    return pair;
}

// A slot the work area does not have at a length (one past the last that
// fits, or a negative number other than no_kept_transform) keeps nothing
// and makes a product transform that operand afresh: nothing is read or
// written outside fft_work, and a kept transform in a real slot survives.
TEST(KeptTransforms, SlotsThatDoNotFitKeepNothing)
{
    element_radix = 456976.0;
    digit_mode = -1;
    for (const int n : {1 << 12, max_working_length}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const random_pair pair = random_pair_and_reference(n, static_cast<unsigned>(n));
        const std::vector<double>& a = pair.a;
        const std::vector<double>& b = pair.b;
        const double want_error = pair.want_error;

        keep_transform(a.data(), n, 0, fft_work_area());
        for (const int slot : {fft_fast_kept_slots(n, fft_work_doubles), -5}) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            keep_transform(b.data(), n, slot, fft_work_area());
            const double got_error =
                mul_elements_kept(a.data(), 0, b.data(), slot, got.data(), n, fft_work_area());
            EXPECT_EQ(bits(got_error), bits(want_error));
            EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof(double) * 2 * n), 0);
        }
    }
}

// A work area of the 6n doubles a product needs has no room for a slot: a
// keep writes nothing there (the guard past it stays) and a product given
// a slot transforms that operand afresh, with the reference's result.
TEST(KeptTransforms, WorkAreasWithoutRoomHaveNoSlots)
{
    element_radix = 456976.0;
    digit_mode = -1;
    for (const int n : {64, 1 << 12}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const random_pair pair = random_pair_and_reference(n, static_cast<unsigned>(n) + 17u);
        const std::vector<double>& a = pair.a;
        const std::vector<double>& b = pair.b;
        const double want_error = pair.want_error;

        std::vector<double> other(6 * static_cast<std::size_t>(n) + 1, 0.0);
        other.back() = guard;
        fft_fast_keep_transform(b.data(), n, 0, other.data(), 6 * n);
        EXPECT_EQ(other.back(), guard);
        const double got_error =
            mul_elements_fft_fast_kept(a.data(), none, b.data(), 0, got.data(), n, other.data(), 6 * n);
        EXPECT_EQ(bits(got_error), bits(want_error));
        EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof(double) * 2 * n), 0);
        EXPECT_EQ(other.back(), guard);
    }
}

// The slots the callers count on fit in fft_work at every length.
TEST(KeptTransforms, SlotsPromisedFitInTheWorkArea)
{
    for (int n = 2; n < max_working_length; n *= 2) {
        EXPECT_GE(fft_fast_kept_slots(n, fft_work_doubles), 3) << "n = " << n;
    }
    EXPECT_GE(fft_fast_kept_slots(max_working_length, fft_work_doubles), 1);
}

}  // namespace
