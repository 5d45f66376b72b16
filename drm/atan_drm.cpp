#include "drm/atan_drm.hpp"

#include "bignum/addition.hpp"
#include "bignum/division.hpp"
#include "bignum/fft_batch.hpp"
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "bignum/small_integer.hpp"

#include <cstdio>

double atan_inverse_drm(int x, int n, int steps)
{
    fill_elements(0, atan_sum, n + 1);
    set_small_integer(1, x_power, n);
    div_small(x_power, x, x_power, n);
    next_odd = 1.0;
    double error = 0.0;
    for (int s = 0; s < steps; ++s) {
        error = max2(error, drm_step(x, n));
    }
    return error;
}

double drm_step(int x, int n)
{
    // Leaves: term t of the step in the window of elements 4t-3 .. 4t, its
    // numerator +-1 and its odd denominator in the least significant element.
    fill_elements(0, drm_num + 1, n);
    fill_elements(0, drm_den + 1, n);
    double sign = 1.0;
    for (int t = 1; t <= n / 4; ++t) {
        drm_den[4 * t] = next_odd;
        normalize_elements(drm_den + 4 * t - 3, 4);
        drm_num[4 * t] = sign;
        next_odd = next_odd + 2.0;
        sign = -sign;
    }

    // X = x^2 in the four elements of the first level's power.
    fill_elements(0, work_t + 1, 4);
    const double xd = x;
    work_t[4] = xd * xd;
    normalize_elements(work_t + 1, 4);

    int pairs = n / 8;
    const int levels = floor_log2(2 * pairs);
    int m = 4;
    double error = 0.0;
    for (int level = 0; level < levels; ++level) {
        error = max2(error, drm_merge_level(m, pairs));
        m = 2 * m;
        pairs = pairs / 2;
    }

    // The step's block P/Q and X^(n/4) = x^(n/2) as long numbers.
    make_integer(drm_num, n);
    make_integer(drm_den, n);
    make_integer(work_t, n);

    // x_power advances to the power of x of the step's last term; the
    // divisor is Q * x_power, both truncated to n elements.
    const double e1 = mul_long(work_t, x_power, work_u, n, fft_work);
    copy_elements(work_u, x_power, n + 1);
    const double e2 = mul_long(drm_den, x_power, work_u, n, fft_work);
    copy_elements(work_u, work_t, n + 1);
    error = max3(error, e1, e2);

    const double e3 = div_long(drm_num, work_t, drm_den, n, work_u, fft_work);
    add_long(atan_sum, drm_den, work_u, n, +1);
    copy_elements(work_u, atan_sum, n + 1);
    return max2(error, e3);
}

namespace {

void print_window_overflow()
{
    std::printf(" ** Error Stop \n");
}

// drm_merge_level with `lanes` pairs side by side (fft_batch.hpp): the same
// products, sums and copies pair by pair, so the same windows and the same
// errors; the overflow lines of a batch's pairs come out in pair order, as
// nothing else is printed in between. The batch buffers lie in fft_work;
// work_u is not used.
double merge_level_side_by_side(int m, int pairs, int lanes)
{
    const int size = 2 * m * lanes;  // one batch transform, or a batch array of 2m entries
    double* const power = fft_work;  // X^(m/4) in every lane
    double* const right_den = power + size;
    double* const left_den = right_den + size;
    double* const first = left_den + size;  // operand transforms
    double* const second = first + size;
    double* const shifted = second + size;     // X^(m/4) * Q_R
    double* const left_part = shifted + size;  // P_L times the lower half of that
    double* const sum = left_part + size;      // Q_L * Q_R; P_R * Q_L, then P
    double* const scratch = sum + size;

    fft_batch_forward(work_t + 1, 0, m, power, scratch);
    const int pair_width = 2 * m;
    double error = 0.0;
    for (int p = 0; p < pairs; p += lanes) {
        const int k = 1 + p * pair_width;
        const int j = k + m;
        fft_batch_forward(drm_den + j, pair_width, m, right_den, scratch);
        fft_batch_forward(drm_den + k, pair_width, m, left_den, scratch);

        // X^(m/4) * Q_R and Q = Q_L * Q_R, normalized together. The
        // denominators have been read, so Q can go over its windows now.
        double e1 = fft_batch_product(power, right_den, m, shifted, scratch);
        double e2 = fft_batch_product(left_den, right_den, m, sum, scratch);
        error = max3(error, e1, e2);
        fft_batch_normalize_two(shifted, sum, 2 * m);
        fft_batch_scatter(sum, 2 * m, drm_den + k, pair_width);
        for (int lane = 0; lane < lanes; ++lane) {
            if (shifted[(m - 1) * lanes + lane] != 0.0) {
                print_window_overflow();
            }
        }

        // P = P_R * Q_L + P_L * (the lower half of X^(m/4) * Q_R).
        fft_batch_forward(drm_num + k, pair_width, m, first, scratch);
        fft_batch_forward_batch(shifted + m * lanes, m, second, scratch);
        e1 = fft_batch_product(first, second, m, left_part, scratch);
        fft_batch_forward(drm_num + j, pair_width, m, first, scratch);
        e2 = fft_batch_product(first, left_den, m, sum, scratch);
        error = max3(error, e1, e2);
        fft_batch_normalize_two(sum, left_part, 2 * m);
        fft_batch_add(sum, left_part, sum, 2 * m);
        fft_batch_normalize(sum, 2 * m);
        fft_batch_scatter(sum, 2 * m, drm_num + k, pair_width);
    }

    copy_elements(work_t + 1, work_u + 1, m);
    return max2(error, mul_elements_fft(work_u + 1, work_u + 1, work_t + 1, m, fft_work));
}

static_assert(9 * 2 * fft_batch_max_length * fft_batch_lanes <= 6 * array_elements,
              "the batch buffers of the longest batch fit in fft_work");

}  // namespace

double drm_merge_level(int m, int pairs)
{
    const int lanes = batch_lanes(m);
    if (lanes > 0 && pairs >= lanes && pairs % lanes == 0) {
        return merge_level_side_by_side(m, pairs, lanes);
    }

    // Window pairs left to right: P = P_L * (X^(m/4) * Q_R) + P_R * Q_L and
    // Q = Q_L * Q_R. Each merged window lies over its two input windows, so
    // P_L, P_R, Q_L and Q_R are all read before either is overwritten.
    //
    // The power of X takes part in the first product of every pair and in
    // the final squaring, Q_R and Q_L in two products each: their transforms
    // are made once and kept while the operands stay unchanged.
    constexpr int power_slot = 0;
    constexpr int right_den_slot = 1;
    constexpr int left_den_slot = 2;
    keep_transform(work_t + 1, m, power_slot, fft_work);
    double error = 0.0;
    int k = 1;
    for (int p = 1; p <= pairs; ++p) {
        const int j = k + m;
        keep_transform(drm_den + j, m, right_den_slot, fft_work);
        double e1 = mul_elements_kept(work_t + 1, power_slot, drm_den + j, right_den_slot,
                                      work_u + 1, m, fft_work);
        if (work_u[m] != 0.0) {
            print_window_overflow();
        }
        double e2 = mul_elements_fft(drm_num + k, work_u + m + 1, work_u + 2 * m + 1, m, fft_work);
        error = max3(error, e1, e2);

        keep_transform(drm_den + k, m, left_den_slot, fft_work);
        e1 = mul_elements_kept(drm_num + j, no_kept_transform, drm_den + k, left_den_slot,
                               work_u + 1, m, fft_work);
        add_elements(work_u + 1, work_u + 2 * m + 1, drm_num + k, 2 * m, +1);

        e2 = mul_elements_kept(drm_den + k, left_den_slot, drm_den + j, right_den_slot, work_u + 1,
                               m, fft_work);
        copy_elements(work_u + 1, drm_den + k, 2 * m);
        error = max3(error, e1, e2);
        k = k + 2 * m;
    }

    // Square the power of X through a copy: a product must not write over
    // its own operands. The copy has the kept transform of the original.
    copy_elements(work_t + 1, work_u + 1, m);
    const double e = mul_elements_kept(work_u + 1, power_slot, work_u + 1, power_slot, work_t + 1,
                                       m, fft_work);
    return max2(error, e);
}
