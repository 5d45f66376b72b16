#include "drm/tree_powers.hpp"

#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"

#include <bit>
#include <cstdint>

namespace {

// X^(m/4) in the window of elements m .. 2m-1, for m = 4 .. n: 2n doubles
// at most.
double powers[2 * max_working_length];

// The windows start as the array's zeros and are written from their first
// element that is not +0.0 on: the leading zeros of a power (most of its
// window for a small x) are not written, and their pages are never
// touched. written[log2 m] counts the elements at the end of window m
// that may not be zero.
constexpr int widths = std::bit_width(static_cast<unsigned>(max_working_length));
int written[widths] = {};

double squarings_error = 0.0;

int width_index(int m)
{
    return std::countr_zero(static_cast<unsigned>(m));
}

// Puts the m elements of `power` into window m, bit for bit: its leading
// +0.0 elements as the zeros already there, cleared where an earlier power
// reached further up.
void keep_power(const double* power, int m)
{
    int first = 0;
    while (first < m && std::bit_cast<std::uint64_t>(power[first]) == 0) {
        ++first;
    }
    double* const window = powers + m;
    int& count = written[width_index(m)];
    if (m - count < first) {
        fill_elements(0, window + (m - count), first - (m - count));
    }
    copy_elements(power + first, window + first, m - first);
    count = m - first;
}

}  // namespace

double make_tree_powers(int x, int n)
{
    double* const square = work_u + 1;
    fill_elements(0, square, 4);
    const double xd = x;
    square[3] = xd * xd;
    normalize_elements(square, 4);
    keep_power(square, 4);

    // A product must not write over its own operands: the square goes to
    // work_u first.
    double error = 0.0;
    for (int m = 4; m < n; m *= 2) {
        const double e = mul_elements_fft(tree_power(m), tree_power(m), square, m, fft_work);
        error = max2(error, e);
        keep_power(square, 2 * m);
    }
    squarings_error = error;
    return error;
}

const double* tree_power(int m)
{
    return powers + m;
}

double tree_powers_error()
{
    return squarings_error;
}
