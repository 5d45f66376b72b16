// FFT multiplication: the products of mul_elements_fft and mul_long against
// exact integer arithmetic (GMP).
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "reference/fft_transform.hpp"
#include "support/digit_globals.hpp"
#include "support/elements_mpz.hpp"
#include "support/fft_product_check.hpp"
#include "support/guarded_buffer.hpp"
#include "support/reference.hpp"

#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Direction codes passed to weighted_fft below: 0 runs the forward transform and 1 the inverse.
constexpr int forward = 0;
constexpr int inverse = 1;

// The smallest and the largest element radix a run can have.
constexpr double radix_base_27 = 19683.0;   // 27^3
constexpr double radix_base_26 = 456976.0;  // 26^4

// Converts an int count to std::size_t for allocation and indexing, so expressions like 2 * n + 1
// are formed in int first and converted once.
std::size_t size(int count)
{
    return static_cast<std::size_t>(count);
}

// Compares the bit patterns rather than the values, so the two computations must produce identical
// doubles; 0.0 and -0.0 would count as different.
bool same_bits(const double* x, const double* y, int count)
{
    return std::memcmp(x, y, size(count) * sizeof(double)) == 0;
}

// element_radix and digit_mode are globals: each test sets the ones it
// needs, and they are restored afterwards.
class FftTest : public DigitGlobalsTest {};

// ---------------------------------------------------------------------------
// Products of short arrays, value for value.

struct ShortProduct {
    const char* name;
    // Selects balanced or standard element form through use_digits at radix 100000 before both
    // products are taken.
    bool balanced;
    // The element count given to both routines; operands may hold more elements, of which only the
    // first n are used.
    int n;
    std::vector<double> p;  // long number: exponent, then at least n elements
    std::vector<double> q;  // empty: p is passed as both operands
    std::vector<double> want_elements;  // mul_elements_fft, 2n entries
    double want_exponent;               // mul_long
    std::vector<double> want_long;      // mul_long, elements 1..2n
};

// Worked values for the first case: elements {3, 1} times {2, 5} give 3*2 = 6, 3*5 + 1*2 = 17 and
// 1*5 = 5, so mul_elements_fft yields {0, 6, 17, 5}. mul_long shifts the zero top element out,
// lowering the exponent from 1 + 1 = 2 to 1.
const ShortProduct short_products[] = {
    {"n = 2, no carry: the zero top element is shifted out", true, 2,
     {1, 3, 1}, {1, 2, 5}, {0, 6, 17, 5}, 1, {6, 17, 5, 0}},
    {"carry into the top element keeps ep + eq; R/2 stays", true, 2,
     {1, 50000, 50000}, {}, {25000, 50000, 25000, 0}, 2, {25000, 50000, 25000, 0}},
    {"negative product: the top element carries the sign", true, 2,
     {1, -40000, 0}, {1, 2, 5}, {-1, 19998, 0, 0}, 2, {-1, 19998, 0, 0}},
    {"balanced: a negative coefficient stays in range", true, 2,
     {1, 3, 1}, {1, -2, 5}, {0, -6, 13, 5}, 1, {-6, 13, 5, 0}},
    {"standard: a negative coefficient borrows from the top element", false, 2,
     {1, 3, 1}, {1, -2, 5}, {-1, 99994, 13, 5}, 2, {-1, 99994, 13, 5}},
    {"balanced: the top element holds R unreduced", true, 2,
     {1, 99999, 99999}, {}, {100000, -2, 0, 1}, 2, {100000, -2, 0, 1}},
    {"standard: (R^2 - 1)^2", false, 2,
     {1, 99999, 99999}, {}, {99999, 99998, 0, 1}, 2, {99999, 99998, 0, 1}},
    {"zero operand: all zero, exponent ep + eq - 2n", true, 4,
     {3, 0, 0, 0, 0}, {-1, 1, 2, 3, 4}, {0, 0, 0, 0, 0, 0, 0, 0}, -6, {0, 0, 0, 0, 0, 0, 0, 0}},
    {"n shorter than the operands: their first n elements only", true, 2,
     {1, 1, 2, 3, 4}, {0, 5, 6, 7, 8}, {0, 5, 16, 12}, 0, {5, 16, 12, 0}},
    {"balanced: a carry ripples up through entries at R/2", true, 4,
     {0, 0, 25000, 25000, 50001}, {2, 0, 0, 0, 2}, {0, 0, 0, 0, 1, -49999, -49999, 2},
     -2, {1, -49999, -49999, 2, 0, 0, 0, 0}},
};

// Found by gtest through argument-dependent lookup, so a failing case is reported by its
// description instead of by a byte dump.
void PrintTo(const ShortProduct& c, std::ostream* os)
{
    *os << c.name;
}

class ShortProducts : public FftTest, public ::testing::WithParamInterface<ShortProduct> {};

TEST_P(ShortProducts, ElementsAndLongNumber)
{
    // An empty q means squaring: the same pointer is passed as both operands, so the aliased case
    // goes through both routines.
    const ShortProduct& c = GetParam();
    use_digits(100000.0, c.balanced);
    const int n = c.n;
    const bool squaring = c.q.empty();
    // Each buffer carries guard regions checked by guards_intact at the end, so a write past
    // either end of any array fails the test.
    GuardedBuffer p(c.p);
    GuardedBuffer q(squaring ? c.p : c.q);
    const double* q_data = squaring ? p.data() : q.data();
    // The test gives both routines 6n entries of work space.
    GuardedBuffer work(std::vector<double>(size(6 * n), 0.0));

    GuardedBuffer out(std::vector<double>(size(2 * n), 0.0));
    // The offset of 1 skips the exponent: mul_elements_fft takes bare elements and writes 2n
    // entries.
    const double e1 = mul_elements_fft(p.data() + 1, q_data + 1, out.data(), n, work.data());
    EXPECT_EQ(out.values(), c.want_elements)
        << "got " << entries_text(out.values()) << " want " << entries_text(c.want_elements);
    EXPECT_GE(e1, 0.0);
    // For these tiny operands the rounding deviation of the transform stays far below 0.5; the
    // bound 1e-3 catches a transform that is badly off even when rounding still hides it.
    EXPECT_LT(e1, 1e-3);

    // Room for the exponent plus 2n elements.
    GuardedBuffer result(std::vector<double>(size(2 * n + 1), 0.0));
    const double e2 = mul_long(p.data(), q_data, result.data(), n, work.data());
    const std::vector<double> got = result.values();
    EXPECT_EQ(got[0], c.want_exponent);
    EXPECT_EQ(std::vector<double>(got.begin() + 1, got.end()), c.want_long)
        << "got " << entries_text(got) << " want exponent " << c.want_exponent << ", "
        << entries_text(c.want_long);
    // Both calls run the same transform on the same elements, so they must report the same
    // deviation.
    EXPECT_EQ(e2, e1);

    EXPECT_TRUE(out.guards_intact() && result.guards_intact() && work.guards_intact());
    EXPECT_TRUE(p.guards_intact() && q.guards_intact());
    // The operands must come back unchanged, including when they are aliased.
    EXPECT_EQ(p.values(), c.p);
    EXPECT_EQ(q.values(), squaring ? c.p : c.q);
}

INSTANTIATE_TEST_SUITE_P(Fft, ShortProducts, ::testing::ValuesIn(short_products),
                         [](const ::testing::TestParamInfo<ShortProduct>& case_info) {
                             // Names use the index because the descriptions contain spaces and
                             // punctuation, which gtest test names do not allow.
                             return "case" + std::to_string(case_info.index);
                         });

// ---------------------------------------------------------------------------
// Random and worst-case products against GMP.

struct Sweep {
    double radix;
    bool balanced;
    // The sweep runs n = 2^1 up to 2^max_log2.
    int max_log2;
};

std::string sweep_name(const Sweep& s)
{
    // For example, {19683, true} becomes balanced_R19683.
    return std::string(s.balanced ? "balanced" : "standard") + "_R" +
           std::to_string(static_cast<long>(s.radix));
}

void PrintTo(const Sweep& s, std::ostream* os)
{
    *os << sweep_name(s) << " up to 2^" << s.max_log2;
}

class RandomProducts : public FftTest, public ::testing::WithParamInterface<Sweep> {};

// Every power-of-two length from 2 up; the longer ones are in
// test_fft_slow.cpp.
TEST_P(RandomProducts, EqualExactProducts)
{
    // The lengths start at 2^1.
    check_random_products(GetParam().radix, GetParam().balanced, 1, GetParam().max_log2);
}

// In standard form every coefficient is near n * R^2 / 4, and at R = 456976
// the error of the double-precision transform reaches 0.5 from n = 2^14 on
// (measured): the program multiplies only in balanced form, whose zero-mean
// elements keep the coefficients near sqrt(n) * R^2 / 12.
INSTANTIATE_TEST_SUITE_P(Fft, RandomProducts,
                         ::testing::Values(Sweep{radix_base_27, true, 16},
                                           Sweep{radix_base_27, false, 16},
                                           Sweep{radix_base_26, true, 16},
                                           Sweep{radix_base_26, false, 13}),
                         [](const ::testing::TestParamInfo<Sweep>& sweep_info) {
                             return sweep_name(sweep_info.param);
                         });

// At R = 456976 the worst cases stay exact up to n = 2^13 in balanced form
// and 2^11 in standard form; from 2^14 (2^12) on the error reaches 0.5.
TEST_F(FftTest, WorstCaseOperandsEqualExactProducts)
{
    // The first list holds the balanced lengths and the second the standard ones. At the smallest
    // radix both reach 65536.
    check_worst_case_products(radix_base_27, {2, 16, 1024, 65536}, {2, 16, 1024, 65536});
    // The lists stop at 8192 and 2048, the largest lengths the comment above gives as exact for
    // balanced and standard form.
    check_worst_case_products(radix_base_26, {2, 16, 1024, 8192}, {2, 16, 256, 2048});
}

TEST_F(FftTest, SameArrayAsBothOperandsEqualsTwoCopies)
{
    use_digits(radix_base_26, true);
    for (const int n : {2, 64, 4096}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const std::vector<double> a = random_elements(n, radix_base_26, true, 77u + static_cast<unsigned>(n));
        const std::vector<double> copy = a;
        std::vector<double> work(size(6 * n));
        std::vector<double> squared(size(2 * n));
        std::vector<double> product(size(2 * n));
        // The first call aliases both operands. The second passes a copy, and the outputs must
        // match bit for bit, so aliasing cannot change the result.
        const double e1 = mul_elements_fft(a.data(), a.data(), squared.data(), n, work.data());
        const double e2 = mul_elements_fft(a.data(), copy.data(), product.data(), n, work.data());
        EXPECT_TRUE(same_bits(squared.data(), product.data(), 2 * n));
        EXPECT_EQ(e1, e2);
        check_fft_product(a, a, true);

        std::vector<double> p(size(n + 1));
        // The exponent 3 is arbitrary. It only has to be the same in both mul_long calls.
        p[0] = 3.0;
        std::copy(a.begin(), a.end(), p.begin() + 1);
        const std::vector<double> p_copy = p;
        std::vector<double> long_squared(size(2 * n + 1));
        std::vector<double> long_product(size(2 * n + 1));
        EXPECT_EQ(mul_long(p.data(), p.data(), long_squared.data(), n, work.data()),
                  mul_long(p.data(), p_copy.data(), long_product.data(), n, work.data()));
        EXPECT_TRUE(same_bits(long_squared.data(), long_product.data(), 2 * n + 1));
    }
}

// mul_long on random long numbers with random exponents: the value of the
// result is exactly the product of the values, and the result is normalized.
TEST_F(FftTest, LongProductsEqualExactRationalProducts)
{
    for (const bool balanced : {true, false}) {
        use_digits(radix_base_26, balanced);
        for (const int n : {2, 8, 512, 4096}) {
            const unsigned seed = 31u * static_cast<unsigned>(n) + (balanced ? 1u : 0u);
            SCOPED_TRACE(std::string(balanced ? "balanced" : "standard") + ", n = " + std::to_string(n) +
                         ", seed = " + std::to_string(seed));
            std::mt19937 pick(seed);
            std::vector<double> p(size(n + 1));
            std::vector<double> q(size(n + 1));
            const std::vector<double> pe = random_elements(n, radix_base_26, balanced, seed);
            const std::vector<double> qe = random_elements(n, radix_base_26, balanced, seed + 1u);
            std::copy(pe.begin(), pe.end(), p.begin() + 1);
            std::copy(qe.begin(), qe.end(), q.begin() + 1);
            // The leading elements are made nonzero so both operands are normalized. This lets the
            // check on out[1] below require a nonzero leading element of the product.
            p[1] = p[1] == 0.0 ? 7.0 : p[1];
            q[1] = q[1] == 0.0 ? -3.0 : q[1];
            // pick() % 11 gives 0..10, so each exponent lies in -5..5.
            p[0] = static_cast<double>(static_cast<int>(pick() % 11u) - 5);
            q[0] = static_cast<double>(static_cast<int>(pick() % 11u) - 5);

            std::vector<double> work(size(6 * n));
            GuardedBuffer result(std::vector<double>(size(2 * n + 1), 0.0));
            const double error = mul_long(p.data(), q.data(), result.data(), n, work.data());
            EXPECT_LT(error, 0.5);
            EXPECT_TRUE(result.guards_intact());
            const std::vector<double> out = result.values();

            mpq_t x;
            mpq_t y;
            mpq_t got;
            mpq_inits(x, y, got, nullptr);
            // The long numbers become exact GMP rationals at radix 456976, and x is replaced by
            // the exact product p*q.
            long_number_to_mpq(p.data(), n, radix_base_26, x);
            long_number_to_mpq(q.data(), n, radix_base_26, y);
            mpq_mul(x, x, y);
            // The result holds 2n elements after its exponent, so it is read at that length.
            long_number_to_mpq(out.data(), 2 * n, radix_base_26, got);
            // The check is exact equality of the rationals, not a tolerance.
            EXPECT_TRUE(mpq_equal(got, x) != 0);
            mpq_clears(x, y, got, nullptr);

            std::string where;
            // elements_in_range fills where with the offending position when an element is out of
            // range.
            EXPECT_TRUE(elements_in_range(out.data() + 1, 2 * n, where)) << where;
            EXPECT_NE(out[1], 0.0);
            // Shifting out a zero top element can only lower the exponent below ep + eq, never
            // raise it.
            EXPECT_LE(out[0], p[0] + q[0]);
        }
    }
}

// The product written out step by step with the literal weighted_fft: the
// returned error must be the largest deviation over both parts of every
// output, and the elements those outputs rounded and normalized.
TEST_F(FftTest, ErrorIsTheLargestDeviationOfTheOutputs)
{
    use_digits(radix_base_26, true);
    for (const int n : {2, 256, 8192}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const std::vector<double> a = random_elements(n, radix_base_26, true, 5u);
        const std::vector<double> b = random_elements(n, radix_base_26, true, 6u);
        // Each operand is stored as n complex values, with its elements as the real parts at even
        // indices and zero imaginary parts.
        std::vector<double> x(size(2 * n), 0.0);
        std::vector<double> y(size(2 * n), 0.0);
        std::vector<double> tables(size(4 * n));
        for (int j = 0; j < n; ++j) {
            x[size(2 * j)] = a[size(j)];
            y[size(2 * j)] = b[size(j)];
        }
        // Both forward transforms use the same tables array.
        weighted_fft(x.data(), n, forward, tables.data());
        weighted_fft(y.data(), n, forward, tables.data());
        // Pointwise complex product (xr + i*xi)(yr + i*yi), written back into x.
        for (int j = 0; j < n; ++j) {
            const double xr = x[size(2 * j)];
            const double xi = x[size(2 * j + 1)];
            const double yr = y[size(2 * j)];
            const double yi = y[size(2 * j + 1)];
            x[size(2 * j)] = yr * xr - yi * xi;
            x[size(2 * j + 1)] = yr * xi + yi * xr;
        }
        weighted_fft(x.data(), n, inverse, tables.data());
        double want_error = 0.0;
        std::vector<double> want(size(2 * n));
        for (int j = 0; j < n; ++j) {
            const double vr = x[size(2 * j)];
            const double vi = x[size(2 * j + 1)];
            // floor(v + 0.5) rounds to the nearest integer. The imaginary part of output j gives
            // entry j, and the real part gives entry n + j.
            want[size(j)] = std::floor(vi + 0.5);
            want[size(n + j)] = std::floor(vr + 0.5);
            // The expected error is the largest distance of either part of any output from its
            // rounded value.
            want_error = std::max({want_error, std::fabs(want[size(j)] - vi), std::fabs(want[size(n + j)] - vr)});
        }
        // Only the rounded entries are normalized. The error is taken before normalization, as the
        // routine under test must do.
        normalize_elements(want.data(), 2 * n);

        std::vector<double> work(size(6 * n));
        std::vector<double> out(size(2 * n));
        const double error = mul_elements_fft(a.data(), b.data(), out.data(), n, work.data());
        // Exact equality demands that mul_elements_fft perform the same arithmetic in the same
        // order as the steps above.
        EXPECT_EQ(error, want_error);
        EXPECT_TRUE(same_bits(out.data(), want.data(), 2 * n));
        // Random operands at these lengths leave some rounding deviation, so a routine that
        // reports zero error fails here.
        EXPECT_GT(error, 0.0);
    }
}

}  // namespace
