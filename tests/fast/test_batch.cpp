// Products side by side against the reference product, bit for bit: every
// lane of a batch, its operands read from strided arrays (stride 0: the
// same operand in every lane) or from a batch array, must give the
// reference's rounded coefficients, normalized elements and rounding error,
// on every instruction path, at every length a batch takes, in both digit
// forms. The normalization of the lanes is checked against the reference
// normalization on its own, including carries that run the whole array
// and batches that go lane by lane to the reference.
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "fast/batch.hpp"
#include "fast/dispatch.hpp"
#include "fast/fft_fast.hpp"
#include "reference/fft_product.hpp"
#include "support/digit_globals.hpp"
#include "support/fft_fast_compare.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// An instruction path and the lanes of the batches run on it.
struct path_case {
    simd_path path;
    int lanes;
    const char* label;
};

const path_case paths[] = {
    {simd_path::portable, 4, "portable"},
    {simd_path::avx2, 4, "avx2"},
    {simd_path::avx512, 4, "avx512_four_lanes"},
    {simd_path::avx512, 8, "avx512_eight_lanes"},
};

void PrintTo(const path_case& c, std::ostream* os)
{
    *os << c.label;
}

class FftBatchTest : public DigitGlobalsTest, public ::testing::WithParamInterface<path_case> {
protected:
    void SetUp() override
    {
        DigitGlobalsTest::SetUp();
        set_simd_path(GetParam().path);
        if (lanes > fft_batch_lanes(fft_batch_eight_lane_max_length)) {
            GTEST_SKIP() << "eight lanes need the AVX-512 path, which this processor lacks";
        }
    }
    void TearDown() override
    {
        set_simd_path(simd_path::automatic);
        DigitGlobalsTest::TearDown();
    }
    const int lanes = GetParam().lanes;
};

// Lane k of a batch array of count entries.
std::vector<double> lane_of(const std::vector<double>& batch, int lanes, int count, int k)
{
    std::vector<double> lane(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t) {
        lane[t] = batch[static_cast<std::size_t>(t) * lanes + k];
    }
    return lane;
}

// One batch array normalized on its own, with the check of its entries.
void normalize_alone(int lanes, std::vector<double>& a, int count)
{
    double* const arrays[] = {a.data()};
    fft_batch_normalize_each(lanes, arrays, 1, count, false);
}

// One batch of products: the operands of lane k are a + k * n and
// b + k * n (each lane with its own pattern), or the first operand in
// every lane (stride 0), or the second operand taken from a batch array.
enum class layout { strided, shared_first, batch_second };

std::string compare_batch(int lanes, int n, double radix, int mode, layout how, std::uint64_t seed)
{
    element_radix = radix;
    digit_mode = mode;
    std::mt19937_64 rng(seed);
    const pattern lane_patterns[] = {pattern::random, pattern::high, pattern::alternating,
                                     pattern::runs, pattern::low, pattern::zeros};
    std::vector<double> a(static_cast<std::size_t>(n) * lanes);
    std::vector<double> b(static_cast<std::size_t>(n) * lanes);
    for (int k = 0; k < lanes; ++k) {
        const pattern p = lane_patterns[(k + seed) % std::size(lane_patterns)];
        fill(p, a.data() + k * n, n, radix, mode, rng);
        fill(pattern::random, b.data() + k * n, n, radix, mode, rng);
    }
    const int a_stride = how == layout::shared_first ? 0 : n;
    std::vector<double> b_batch(static_cast<std::size_t>(n) * lanes);
    for (int k = 0; k < lanes; ++k) {
        for (int t = 0; t < n; ++t) {
            b_batch[static_cast<std::size_t>(t) * lanes + k] = b[k * n + t];
        }
    }

    const std::size_t size = 2 * static_cast<std::size_t>(n) * lanes;
    std::vector<double> x(size), y(size), scratch(size), out(size + 1, guard);
    fft_batch_forward(lanes, a.data(), a_stride, n, x.data(), scratch.data());
    if (how == layout::batch_second) {
        fft_batch_forward_batch(lanes, b_batch.data(), n, y.data(), scratch.data());
    } else {
        fft_batch_forward(lanes, b.data(), n, n, y.data(), scratch.data());
    }
    const std::vector<double> x_before = x;
    const std::vector<double> y_before = y;
    bool within = false;
    const double got_error =
        fft_batch_product(lanes, x.data(), y.data(), n, out.data(), scratch.data(), within);
    if (out[size] != guard) {
        return "wrote past the batch array";
    }
    if (x != x_before || y != y_before) {
        return "changed an operand transform";
    }
    if (!within) {
        return "outputs below 2^50 not reported within";
    }
    // As the tree does with a product's outputs: normalized without the
    // check.
    double* const arrays[] = {out.data()};
    fft_batch_normalize_each(lanes, arrays, 1, 2 * n, within);

    double want_error = 0.0;
    std::vector<double> want(2 * static_cast<std::size_t>(n));
    std::vector<double> work(6 * static_cast<std::size_t>(n));
    for (int k = 0; k < lanes; ++k) {
        want_error = max2(want_error, mul_elements_fft_reference(a.data() + k * a_stride,
                                                                 b.data() + k * n, want.data(), n,
                                                                 work.data()));
        const std::string diff = first_difference(lane_of(out, lanes, 2 * n, k), want);
        if (!diff.empty()) {
            return "lane " + std::to_string(k) + ": " + diff;
        }
    }
    if (bits(got_error) != bits(want_error)) {
        return "rounding error |" + exact(got_error) + "| want |" + exact(want_error) + "|";
    }
    return {};
}

TEST_P(FftBatchTest, EveryLaneIsTheReferenceProduct)
{
    const digit_form forms[] = {{"balanced", -1}, {"standard", 1}};
    const double radices[] = {19683.0, 100000.0, 456976.0};
    const layout layouts[] = {layout::strided, layout::shared_first, layout::batch_second};
    int failures = 0;
    for (int n = 2; n <= fft_batch_max_length; n *= 2) {
        for (const digit_form& form : forms) {
            for (const double radix : radices) {
                for (const layout how : layouts) {
                    const std::uint64_t seed = 7919ULL * static_cast<std::uint64_t>(n) +
                                               static_cast<std::uint64_t>(how) +
                                               static_cast<std::uint64_t>(radix);
                    const std::string diff = compare_batch(lanes, n, radix, form.mode, how, seed);
                    if (!diff.empty() && ++failures <= 10) {
                        ADD_FAILURE() << "n = " << n << ", " << form.label << ", R = " << radix
                                      << ", layout " << static_cast<int>(how) << ", seed "
                                      << seed << ": " << diff;
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Elements of 2^26 make coefficients past 2^51, where the quick rounding
// hands over to std::floor, and past 2^53, where the products are no longer
// exact: the lanes must still be the reference's, whatever it gives.
TEST_P(FftBatchTest, HugeCoefficientsRoundAsTheReference)
{
    for (int n = 2; n <= fft_batch_max_length; n *= 2) {
        element_radix = 100000.0;
        digit_mode = -1;
        const std::size_t size = 2 * static_cast<std::size_t>(n) * lanes;
        std::vector<double> a(static_cast<std::size_t>(n) * lanes, 67108864.0);
        std::vector<double> x(size), scratch(size), out(size);
        for (int k = 0; k < lanes; ++k) {
            a[k * n] = -67108863.0 * k;  // a different operand in each lane
        }
        fft_batch_forward(lanes, a.data(), n, n, x.data(), scratch.data());
        bool within = true;
        const double got_error = fft_batch_product(lanes, x.data(), x.data(), n, out.data(),
                                                   scratch.data(), within);
        EXPECT_FALSE(within) << "n = " << n << ": coefficients past 2^51 reported within";
        double want_error = 0.0;
        std::vector<double> want(2 * static_cast<std::size_t>(n));
        std::vector<double> work(6 * static_cast<std::size_t>(n));
        for (int k = 0; k < lanes; ++k) {
            // Unnormalized lanes: the reference normalizes its own output,
            // so the batch array is compared after the same normalization.
            want_error = max2(want_error, mul_elements_fft_reference(a.data() + k * n,
                                                                     a.data() + k * n,
                                                                     want.data(), n,
                                                                     work.data()));
            std::vector<double> lane = lane_of(out, lanes, 2 * n, k);
            normalize_elements_reference(lane.data(), 2 * n);
            EXPECT_EQ(first_difference(lane, want), "") << "n = " << n << ", lane " << k;
        }
        EXPECT_EQ(bits(got_error), bits(want_error)) << "n = " << n;
    }
}

// The normalization of every lane, alone and two arrays at once, against
// the reference's: product-like random entries and entries next to a
// multiple of R at the top of their range (up to 2^52, past the steps on
// the total carry, or up to 2^50, within them), long carry runs (all R - 1
// after a carry, all -R/2), entries at the range ends and -0, a negative top.
TEST_P(FftBatchTest, NormalizationIsTheReferences)
{
    std::mt19937_64 rng(20261212);
    const digit_form forms[] = {{"balanced", -1}, {"standard", 1}};
    for (const double radix : {19683.0, 100000.0, 177147.0}) {
        for (const digit_form& form : forms) {
            element_radix = radix;
            digit_mode = form.mode;
            // Entries up to 2^52, and up to 2^50, where the carry steps take
            // a multiplication instead of a division.
            for (const int shift : {0, 2})
            for (const int count : {1, 2, 3, 8, 31, 512}) {
                SCOPED_TRACE("R = " + std::to_string(radix) + ", " + form.label + ", count " +
                             std::to_string(count) + ", shift " + std::to_string(shift));
                const std::size_t size = static_cast<std::size_t>(count) * lanes;
                std::vector<double> a(size), b(size);
                std::uniform_int_distribution<long long> big(-(1LL << 52), 1LL << 52);
                for (std::size_t i = 0; i < size; ++i) {
                    const int k = static_cast<int>(i % lanes);
                    const int t = static_cast<int>(i / lanes);
                    const double r = static_cast<double>(big(rng) >> (k % 4 * 11 + shift));
                    switch (k) {
                    case 0: case 5: {  // random, or next to a multiple of R at the top of the range
                        const double top = std::floor(4503599627370496.0 / (1 << shift) / radix) - t;
                        a[i] = t % 2 == 0 ? r : top * radix + (t % 3 - 1) * (k == 0 ? 1 : -1);
                        break;
                    }
                    case 1: a[i] = t == count - 1 ? radix : radix - 1.0; break;  // a carry runs up
                    case 2: a[i] = std::floor(radix / 2.0) * (t % 2 == 0 ? 1 : -1); break;
                    case 4: {  // -0 and the range ends exactly
                        const double ends[] = {-0.0, radix / 2.0, -radix / 2.0, -0.0, radix};
                        a[i] = std::floor(ends[t % 5]);
                        break;
                    }
                    default: a[i] = -std::floor(radix / 2.0) - 1.0; break;
                    }
                    b[i] = static_cast<double>(big(rng) >> 20);
                }
                a[size - 1] = radix;  // the bottom entry of the last lane carries
                if (count > 2) {
                    a[lanes] = shift == 0 ? 4503599627370496.0 : -1125899906842624.0;  // 2^52, -2^50
                }
                std::vector<double> want_a = a;
                std::vector<double> want_b = b;
                for (int k = 0; k < lanes; ++k) {
                    for (std::vector<double>* v : {&want_a, &want_b}) {
                        std::vector<double> lane = lane_of(*v, lanes, count, k);
                        normalize_elements_reference(lane.data(), count);
                        for (int t = 0; t < count; ++t) {
                            (*v)[static_cast<std::size_t>(t) * lanes + k] = lane[t];
                        }
                    }
                }
                std::vector<double> alone = a;
                normalize_alone(lanes, alone, count);
                EXPECT_EQ(first_difference(alone, want_a), "") << "alone";
                // Up to six at once: four interleaved, then the rest.
                std::vector<std::vector<double>> many = {a, b, a, b, a, b};
                double* arrays[6];
                for (std::size_t i = 0; i < many.size(); ++i) {
                    arrays[i] = many[i].data();
                }
                for (const int arrays_at_once : {2, 3, 4, 6}) {
                    for (int i = 0; i < arrays_at_once; ++i) {
                        many[i] = i % 2 == 0 ? a : b;
                    }
                    fft_batch_normalize_each(lanes, arrays, arrays_at_once, count, false);
                    for (int i = 0; i < arrays_at_once; ++i) {
                        EXPECT_EQ(first_difference(many[i], i % 2 == 0 ? want_a : want_b), "")
                            << "array " << i << " of " << arrays_at_once;
                    }
                }
            }
        }
    }
}

// Entries all small but one, in one lane, outside the domain of the steps
// on the total carry: entry 0 -0 with a small negative entry below it (the
// reference keeps the -0, as -0 + trunc(-1/R) is -0, where the steps on the
// total carry would end with -0 + 0 = +0), a fraction, an entry just past
// 2^50, a NaN, an infinity. The batch goes lane by lane to the reference
// and every lane must come out with its bits; each lane in turn, both
// forms, an even and an odd radix.
TEST_P(FftBatchTest, BatchesOutsideTheDomainGoToTheReference)
{
    struct odd_case {
        const char* label;
        int entry;
        double value;
    };
    const odd_case cases[] = {
        {"-0 on top", 0, -0.0},
        {"a fraction", 3, 2.5},
        {"past 2^50", 4, 1125899906842625.0},
        {"NaN", 2, std::numeric_limits<double>::quiet_NaN()},
        {"infinity", 5, -std::numeric_limits<double>::infinity()},
    };
    const int count = 6;
    for (const double radix : {100000.0, 19683.0}) {
        for (const bool balanced : {true, false}) {
            element_radix = radix;
            digit_mode = balanced ? -1 : 1;
            for (const odd_case& c : cases) {
                for (int odd_lane = 0; odd_lane < lanes; ++odd_lane) {
                    std::vector<double> a(static_cast<std::size_t>(count) * lanes, 3.0);
                    a[lanes + odd_lane] = -1.0;
                    a[static_cast<std::size_t>(c.entry) * lanes + odd_lane] = c.value;
                    std::vector<double> got = a;
                    normalize_alone(lanes, got, count);
                    for (int k = 0; k < lanes; ++k) {
                        std::vector<double> want = lane_of(a, lanes, count, k);
                        normalize_elements_reference(want.data(), count);
                        EXPECT_EQ(first_difference(lane_of(got, lanes, count, k), want), "")
                            << "R = " << radix << (balanced ? " balanced, " : " standard, ")
                            << c.label << " in lane " << odd_lane << ", lane " << k;
                    }
                }
            }
        }
    }
}

TEST_P(FftBatchTest, AddAndScatter)
{
    const int count = 13;  // a block of eight entries and five more
    std::vector<double> a(count * lanes), b(count * lanes), c(count * lanes);
    for (int i = 0; i < count * lanes; ++i) {
        a[i] = i;
        b[i] = -2.0 * i + 1.0;
    }
    fft_batch_add(lanes, a.data(), b.data(), c.data(), count);
    const int stride = count + 2;
    std::vector<double> dst(static_cast<std::size_t>(stride) * lanes, guard);
    fft_batch_scatter(lanes, c.data(), count, dst.data(), stride);
    for (int k = 0; k < lanes; ++k) {
        for (int t = 0; t < stride; ++t) {
            const double want = t < count ? -(t * lanes + k) + 1.0 : guard;
            EXPECT_EQ(dst[k * stride + t], want) << "lane " << k << ", entry " << t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, FftBatchTest, ::testing::ValuesIn(paths),
                         [](const ::testing::TestParamInfo<path_case>& p) {
                             return std::string(p.param.label);
                         });

}  // namespace
