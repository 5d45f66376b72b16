// The literal transform routines (weighted_fft, fft_radix2, make_twiddles,
// fft_pass) against direct sums in long double.
#include "reference/fft_transform.hpp"

#include "bignum/long_number.hpp"
#include "support/guarded_buffer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The tests treat only 1 as the inverse direction: EveryDirectionButOneIsForward expects any other
// value to transform forward.
constexpr int forward = 0;
constexpr int inverse = 1;
// Pi to long double precision, so the reference angles carry more digits than the double results
// they are checked against.
constexpr long double pi_l = 3.141592653589793238462643383279502884L;
// Fills the part of the transform tables that no routine may touch.
constexpr double gap_value = -7.25e300;

std::size_t size(int count)
{
    return static_cast<std::size_t>(count);
}

// Compares bytes with memcmp, so the two arrays must have identical representations. count is in
// doubles, not complex entries.
bool same_bits(const double* x, const double* y, int count)
{
    return std::memcmp(x, y, size(count) * sizeof(double)) == 0;
}

struct Complex {
    long double re;
    long double im;
};

// e^(i * 2 pi * k / n), k reduced modulo n first.
Complex root(long long k, int n, int sign)
{
    // Reducing k first keeps the angle within one turn, so large exponents lose no precision. For
    // n = 65536 and r = c = 0, k = 65535^2 = 4294836225, which overflows int and is why k is long
    // long; modulo n it is 1.
    const long double angle = sign * 2.0L * pi_l * static_cast<long double>(k % n) / n;
    return {std::cos(angle), std::sin(angle)};
}

// The transform by its definition: X[r] = f * sum over c of x[c] *
// e^(sigma 2 pi i (n-1-r)(n-1-c)/n), sigma = +1, f = 1 forward and
// sigma = -1, f = 1/n inverse.
std::vector<Complex> direct_dft(const std::vector<Complex>& x, int direction)
{
    const int n = static_cast<int>(x.size());
    const int sign = direction == inverse ? -1 : 1;
    std::vector<Complex> out(size(n), Complex{0.0L, 0.0L});
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // Both indices are reversed, as in the definition above. For n = 2 the pair r = c = 1
            // gives exponent 0, so X[1] starts with x[1] at weight 1.
            const Complex w = root(static_cast<long long>(n - 1 - r) * (n - 1 - c), n, sign);
            out[size(r)].re += x[size(c)].re * w.re - x[size(c)].im * w.im;
            out[size(r)].im += x[size(c)].re * w.im + x[size(c)].im * w.re;
        }
        // The inverse's 1/n is applied once per output, after its whole sum is formed.
        if (direction == inverse) {
            out[size(r)].re /= n;
            out[size(r)].im /= n;
        }
    }
    return out;
}

// Entry j times e^(sign * i (n-1-j) pi/(2n)).
void apply_weights(std::vector<Complex>& x, int sign)
{
    const int n = static_cast<int>(x.size());
    for (int j = 0; j < n; ++j) {
        // The angle falls from just under pi/2 at j = 0 to exactly 0 at j = n - 1, so the last
        // entry is left unchanged. For n = 2, entry 0 turns by pi/4.
        const long double angle = sign * pi_l * (n - 1 - j) / (2.0L * n);
        const Complex w{std::cos(angle), std::sin(angle)};
        const Complex v = x[size(j)];
        x[size(j)] = {v.re * w.re - v.im * w.im, v.re * w.im + v.im * w.re};
    }
}

// Returns n complex entries as 2n interleaved doubles in [-1, 1). A fixed seed makes every failure
// reproducible.
std::vector<double> random_complex(int n, unsigned seed)
{
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> pick(-1.0, 1.0);
    std::vector<double> x(size(2 * n));
    for (double& v : x) {
        v = pick(generator);
    }
    return x;
}

std::vector<Complex> to_complex(const std::vector<double>& x)
{
    // A trailing odd double would be dropped, but callers always pass an even count.
    std::vector<Complex> out(x.size() / 2);
    for (std::size_t j = 0; j < out.size(); ++j) {
        out[j] = {x[2 * j], x[2 * j + 1]};
    }
    return out;
}

// Reads 2 * want.size() doubles of got and takes the differences in long double, so the
// reference's rounding does not hide the result's error.
long double largest_difference(const std::vector<double>& got, const std::vector<Complex>& want)
{
    long double worst = 0.0L;
    for (std::size_t j = 0; j < want.size(); ++j) {
        worst = std::max(worst, std::fabs(got[2 * j] - want[j].re));
        worst = std::max(worst, std::fabs(got[2 * j + 1] - want[j].im));
    }
    return worst;
}

// Tables for a transform of length n: twiddles at 0..n-1, untouched
// n..2n-1 (filled with a guard value here), pass scratch at 2n..4n-1.
std::vector<double> transform_tables(int n)
{
    // Twiddles take the first n doubles, the guarded gap the next n, and the scratch the last 2n.
    std::vector<double> tables(size(4 * n), 0.0);
    std::fill(tables.begin() + n, tables.begin() + 2 * n, gap_value);
    return tables;
}

bool gap_untouched(const std::vector<double>& tables, int n)
{
    for (int i = n; i < 2 * n; ++i) {
        if (tables[size(i)] != gap_value) {
            return false;
        }
    }
    return true;
}

// Error of a correct transform of unit-size entries: a few units in the
// last place per pass.
double pass_tolerance(int n)
{
    // Scales with the number of passes. For n = 1024 the bound is 4e-16 * 11 = 4.4e-15.
    return 4e-16 * (floor_log2(n) + 1);
}

TEST(FftTransform, ImpulseGivesOneRootPerEntry)
{
    for (const int n : {2, 4, 8, 16, 64, 1024, 65536}) {
        std::vector<int> entries;
        // Lengths up to 64 try every position. Longer ones step by the odd stride n / 8 - 1, so
        // both parities are hit: for n = 1024 the step is 127, giving 0, 127, ... 1016, and then
        // 1023 is added.
        for (int c = 0; c < n; c += n <= 64 ? 1 : n / 8 - 1) {
            entries.push_back(c);
        }
        entries.push_back(n - 1);
        for (const int c : entries) {
            SCOPED_TRACE("n = " + std::to_string(n) + ", impulse at " + std::to_string(c));
            std::vector<double> x(size(2 * n), 0.0);
            x[size(2 * c)] = 1.0;
            std::vector<double> tables = transform_tables(n);
            fft_radix2(x.data(), n, forward, tables.data());
            std::vector<Complex> want(size(n));
            for (int r = 0; r < n; ++r) {
                // A unit impulse at c turns the forward sum into a single root per output, with no
                // scaling.
                want[size(r)] = root(static_cast<long long>(n - 1 - r) * (n - 1 - c), n, 1);
            }
            EXPECT_LT(largest_difference(x, want), pass_tolerance(n));
            EXPECT_TRUE(gap_untouched(tables, n));
        }
    }
}

TEST(FftTransform, MatchesTheDirectSum)
{
    for (const int n : {2, 4, 8, 16, 32, 256}) {
        for (const int direction : {forward, inverse}) {
            // Each length and direction has its own seed, so no two cases share input.
            const unsigned seed = static_cast<unsigned>(n * 2 + direction);
            SCOPED_TRACE("n = " + std::to_string(n) + ", direction " + std::to_string(direction) +
                         ", seed = " + std::to_string(seed));
            const std::vector<double> input = random_complex(n, seed);
            // The scale of the outputs: sqrt(n) forward, 1/sqrt(n) inverse.
            const double scale = direction == inverse ? 1.0 / std::sqrt(n) : std::sqrt(n);

            std::vector<double> x = input;
            std::vector<double> tables = transform_tables(n);
            fft_radix2(x.data(), n, direction, tables.data());
            // The same scale widens the tolerance, because the error grows with the size of the
            // outputs.
            EXPECT_LT(largest_difference(x, direct_dft(to_complex(input), direction)), scale * pass_tolerance(n))
                << "fft_radix2";

            // weighted_fft: weights before the forward transform, conjugate
            // weights after the inverse one.
            std::vector<Complex> want = to_complex(input);
            if (direction == forward) {
                apply_weights(want, 1);
                want = direct_dft(want, forward);
            } else {
                want = direct_dft(want, inverse);
                apply_weights(want, -1);
            }
            x = input;
            // The tables left by fft_radix2 are passed again without a reset, so the routines must
            // work from whatever the tables already hold.
            weighted_fft(x.data(), n, direction, tables.data());
            EXPECT_LT(largest_difference(x, want), scale * pass_tolerance(n)) << "weighted_fft";
            EXPECT_TRUE(gap_untouched(tables, n));
        }
    }
}

TEST(FftTransform, ForwardThenInverseRestoresTheInput)
{
    for (const int n : {2, 16, 1024, 65536}) {
        const unsigned seed = static_cast<unsigned>(n) + 9u;
        SCOPED_TRACE("n = " + std::to_string(n) + ", seed = " + std::to_string(seed));
        const std::vector<double> input = random_complex(n, seed);
        const std::vector<Complex> want = to_complex(input);
        std::vector<double> tables = transform_tables(n);

        std::vector<double> x = input;
        fft_radix2(x.data(), n, forward, tables.data());
        fft_radix2(x.data(), n, inverse, tables.data());
        // Twice the one-way bound, because the error of two transforms adds up.
        EXPECT_LT(largest_difference(x, want), 2.0 * pass_tolerance(n)) << "fft_radix2";

        x = input;
        weighted_fft(x.data(), n, forward, tables.data());
        weighted_fft(x.data(), n, inverse, tables.data());
        EXPECT_LT(largest_difference(x, want), 2.0 * pass_tolerance(n)) << "weighted_fft";
        EXPECT_TRUE(gap_untouched(tables, n));
    }
}

TEST(FftTransform, EveryDirectionButOneIsForward)
{
    const int n = 32;
    const std::vector<double> input = random_complex(n, 3u);
    std::vector<double> tables = transform_tables(n);
    std::vector<double> want = input;
    weighted_fft(want.data(), n, forward, tables.data());
    // Every direction other than 1 must match the forward result bit for bit, with the same tables
    // reused each time.
    for (const int direction : {-1, 2, 7}) {
        SCOPED_TRACE("direction " + std::to_string(direction));
        std::vector<double> x = input;
        weighted_fft(x.data(), n, direction, tables.data());
        EXPECT_TRUE(same_bits(x.data(), want.data(), 2 * n));
    }
}

TEST(FftTransform, TwiddleTableHoldsTheAnglesDownToOne)
{
    for (const int h : {1, 2, 4, 64, 4096}) {
        for (const int direction : {forward, inverse}) {
            SCOPED_TRACE("h = " + std::to_string(h) + ", direction " + std::to_string(direction));
            // h complex entries as 2h doubles.
            GuardedBuffer buffer(std::vector<double>(size(2 * h), 0.0));
            make_twiddles(h, direction, buffer.data());
            EXPECT_TRUE(buffer.guards_intact());
            const std::vector<double> table = buffer.values();
            // The last entry has angle 0 and must be exactly (1, 0), not merely close. For h = 1
            // it is the only entry.
            EXPECT_EQ(table[size(2 * h - 2)], 1.0);
            EXPECT_EQ(table[size(2 * h - 1)], 0.0);
            const int sign = direction == inverse ? -1 : 1;
            long double worst = 0.0L;
            for (int i = 0; i < h; ++i) {
                // Entry i is at angle sign * pi * (h - 1 - i) / h, so the angles fall to 0 at i =
                // h - 1.
                const long double angle = sign * pi_l * (h - 1 - i) / h;
                worst = std::max(worst, std::fabs(table[size(2 * i)] - std::cos(angle)));
                worst = std::max(worst, std::fabs(table[size(2 * i + 1)] - std::sin(angle)));
            }
            EXPECT_LT(worst, 1e-15);
        }
    }
}

struct PassCase {
    const char* name;
    // a is how far apart the paired entries are, and b is the number of groups.
    int a;
    int b;
    std::vector<double> table;  // complex entries
    std::vector<double> x;      // n = 2ab complex entries
    std::vector<double> want;
};

// Twiddle i and -1 make every product exact, and a table whose entries
// differ shows which entry each group takes: entry a(i+1) - 1 for group i.
const PassCase pass_cases[] = {
    {"n = 2, twiddle 1", 1, 1, {1, 0}, {3, 1, 5, -2}, {2, -3, 8, -1}},
    {"n = 2, twiddle i", 1, 1, {0, 1}, {3, 1, 5, -2}, {6, -5, 4, 1}},
    {"n = 4, a = 2, b = 1: one group, twiddle entry 1", 2, 1,
     {0, 1, -1, 0}, {1, 1, 2, 0, 3, 0, 4, -1}, {4, 1, 6, -1, 2, -1, 2, -1}},
    {"n = 4, a = 1, b = 2: groups take entries 0 and 1", 1, 2,
     {0, 1, -1, 0}, {1, 1, 2, 0, 3, 0, 4, -1}, {3, -1, 7, -1, 1, 1, 1, -1}},
};

// Twiddles of 1, i and -1 keep every product exact, so the expected values can be checked with
// exact equality. From the second case, with x0 = 3+i, x1 = 5-2i and twiddle i, the twiddle times
// x0 is -1+3i; the low entry is x1 minus that, 6-5i, and the high one x1 plus it, 4+i.
TEST(FftTransform, PassPairsEntriesAApartAndPutsTheDifferenceLow)
{
    for (const PassCase& c : pass_cases) {
        SCOPED_TRACE(c.name);
        const int n = 2 * c.a * c.b;
        GuardedBuffer x(c.x);
        GuardedBuffer table(c.table);
        // The scratch holds n complex entries.
        GuardedBuffer scratch(std::vector<double>(size(2 * n), 0.0));
        fft_pass(x.data(), c.a, c.b, table.data(), scratch.data());
        EXPECT_EQ(x.values(), c.want) << "got " << entries_text(x.values()) << " want " << entries_text(c.want);
        // All three buffers must keep their guards, so no write may fall outside x, the table or
        // the scratch.
        EXPECT_TRUE(x.guards_intact() && table.guards_intact() && scratch.guards_intact());
    }
}

}  // namespace
