// Products whose transforms are shared among threads by tiles: with one to
// four threads, on every instruction path the processor has, at the
// lengths around the split's start and at lengths of three sweeps, bit for
// bit the reference product; outputs past the quick rounding in one part's
// tiles only, so that the parts must agree to round again; and kept
// transforms made and read by split products.
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "fast/dispatch.hpp"
#include "fast/fft_fast.hpp"
#include "reference/fft_product.hpp"
#include "support/exact_doubles.hpp"
#include "support/fft_fast_compare.hpp"
#include "support/thread_counts.hpp"
#include "threads/pool.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

class SplitProductTest : public ThreadCountTest {
protected:
    void SetUp() override
    {
        ThreadCountTest::SetUp();
        element_radix = 456976.0;
        digit_mode = -1;
    }
    void TearDown() override
    {
        set_simd_path(simd_path::automatic);
        ThreadCountTest::TearDown();
    }
};

std::vector<simd_path> paths_here()
{
    std::vector<simd_path> paths{simd_path::portable};
    if (simd_avx2_available()) {
        paths.push_back(simd_path::avx2);
    }
    if (simd_avx512_available()) {
        paths.push_back(simd_path::avx512);
    }
    return paths;
}

// The reference's product and error of a and b, worked outside fft_work.
struct reference_product {
    std::vector<double> out;
    double error;
};

reference_product reference_of(const std::vector<double>& a, const std::vector<double>& b, int n)
{
    std::vector<double> work(6 * static_cast<std::size_t>(n));
    reference_product r{std::vector<double>(2 * static_cast<std::size_t>(n)), 0.0};
    r.error = mul_elements_fft_reference(a.data(), b.data(), r.out.data(), n, work.data());
    return r;
}

void expect_product(const reference_product& want, const std::vector<double>& got, double got_error,
                    int n)
{
    EXPECT_EQ(bits(got_error), bits(want.error)) << exact(got_error) << " want " << exact(want.error);
    const std::vector<double> got_part(got.begin(), got.begin() + 2 * n);
    EXPECT_EQ(std::memcmp(got.data(), want.out.data(), sizeof(double) * 2 * n), 0)
        << first_difference(got_part, want.out);
}

// Lengths below the split, at its start, past it, and of three sweeps.
constexpr int split_lengths[] = {split_from / 2, split_from, 1 << 16, 1 << 18};

TEST_F(SplitProductTest, ProductsMatchTheReferenceForEveryThreadCount)
{
    std::mt19937_64 rng(2113);
    for (const int n : split_lengths) {
        std::vector<double> a(static_cast<std::size_t>(n));
        std::vector<double> b(static_cast<std::size_t>(n));
        fill(pattern::random, a.data(), n, element_radix, digit_mode, rng);
        fill(pattern::random, b.data(), n, element_radix, digit_mode, rng);
        const reference_product want = reference_of(a, b, n);
        const reference_product want_square = reference_of(a, a, n);
        std::vector<double> got(2 * static_cast<std::size_t>(n));
        for (const simd_path path : paths_here()) {
            set_simd_path(path);
            for (const int count : thread_counts) {
                SCOPED_TRACE(testing::Message() << "n = " << n << ", path " << static_cast<int>(path)
                                                << ", " << count << " threads");
                set_thread_count(count);
                expect_product(want, got, mul_elements_fft(a.data(), b.data(), got.data(), n, fft_work), n);
                expect_product(want_square, got, mul_elements_fft(a.data(), a.data(), got.data(), n, fft_work),
                               n);
            }
        }
    }
}

// One element of 2^40 puts outputs past the quick rounding in the tiles of
// one part only; every part must round again with the library's floor.
TEST_F(SplitProductTest, OutputsPastTheQuickRoundingInOnePartAreRoundedAgainByAll)
{
    const int n = 1 << 16;
    std::mt19937_64 rng(77);
    std::uniform_int_distribution<long long> digit(-50000, 50000);
    for (const int at : {n / 7, n - 3}) {
        std::vector<double> a(static_cast<std::size_t>(n), 0.0);
        std::vector<double> b(static_cast<std::size_t>(n));
        for (double& v : b) {
            v = static_cast<double>(digit(rng));
        }
        a[static_cast<std::size_t>(at)] = 1099511627776.0;  // 2^40
        const reference_product want = reference_of(a, b, n);
        std::vector<double> got(2 * static_cast<std::size_t>(n));
        for (const int count : thread_counts) {
            SCOPED_TRACE(testing::Message() << "2^40 at " << at << ", " << count << " threads");
            set_thread_count(count);
            expect_product(want, got, mul_elements_fft(a.data(), b.data(), got.data(), n, fft_work), n);
        }
    }
}

// The reciprocal's use of a kept transform at the longest length (one
// slot) and the tree's at a shorter one (three), with keeps and products
// split among the threads.
TEST_F(SplitProductTest, KeptTransformsMadeAndReadBySplitProducts)
{
    std::mt19937_64 rng(5);
    for (const int n : {1 << 16, max_working_length}) {
        std::vector<std::vector<double>> operand(4, std::vector<double>(static_cast<std::size_t>(n)));
        for (std::vector<double>& v : operand) {
            fill(pattern::random, v.data(), n, element_radix, digit_mode, rng);
        }
        const reference_product want_01 = reference_of(operand[0], operand[1], n);
        const reference_product want_20 = reference_of(operand[2], operand[0], n);
        const reference_product want_00 = reference_of(operand[0], operand[0], n);
        const reference_product want_31 = reference_of(operand[3], operand[1], n);
        std::vector<double> got(2 * static_cast<std::size_t>(n));
        const int right = n == max_working_length ? no_kept_transform : 1;
        for (const int count : thread_counts) {
            SCOPED_TRACE(testing::Message() << "n = " << n << ", " << count << " threads");
            set_thread_count(count);
            const work_area work = fft_work_area();
            keep_transform(operand[0].data(), n, 0, work);
            keep_transform(operand[1].data(), n, right, work);
            expect_product(want_01, got,
                           mul_elements_kept(operand[0].data(), 0, operand[1].data(), right,
                                             got.data(), n, work),
                           n);
            expect_product(want_20, got,
                           mul_elements_kept(operand[2].data(), no_kept_transform, operand[0].data(), 0,
                                             got.data(), n, work),
                           n);
            expect_product(want_00, got,
                           mul_elements_kept(operand[0].data(), 0, operand[0].data(), 0, got.data(),
                                             n, work),
                           n);
            expect_product(want_31, got,
                           mul_elements_kept(operand[3].data(), no_kept_transform, operand[1].data(), right,
                                             got.data(), n, work),
                           n);
        }
    }
}

}  // namespace
