#include "drm/atan_drm.hpp"

#include "bignum/addition.hpp"
#include "bignum/division.hpp"
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "bignum/small_integer.hpp"
#include "fast/batch.hpp"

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

    const double e3 = div_long(drm_num, work_t, drm_den, n, work_u);
    add_long(atan_sum, drm_den, work_u, n, +1);
    copy_elements(work_u, atan_sum, n + 1);
    return max2(error, e3);
}

namespace {

void print_window_overflow()
{
    std::printf(" ** Error Stop \n");
}

// drm_merge_level with `lanes` pairs side by side (fft_batch.hpp), and two
// such batches at a time where the level has the pairs, so that four
// normalizations run interleaved: the same products, sums and copies pair
// by pair, so the same windows and the same errors; the overflow lines of
// the pairs come out in pair order, as nothing else is printed in between.
// The batch buffers lie in fft_work; work_u is used only by the squaring.
constexpr int batches_at_once = 2;
constexpr int batch_buffers = 4 + 5 * batches_at_once;

double merge_level_side_by_side(int m, int pairs, int lanes)
{
    const int size = 2 * m * lanes;  // one batch transform, or a batch array of 2m entries
    double* next_buffer = fft_work;
    const auto take = [&] {
        double* const buffer = next_buffer;
        next_buffer += size;
        return buffer;
    };
    double* const power = take();  // X^(m/4) in every lane
    double* const first = take();  // operand transforms
    double* const second = take();
    double* const scratch = take();
    struct batch {
        double* right_den;
        double* left_den;
        double* shifted;    // X^(m/4) * Q_R
        double* left_part;  // P_L times the lower half of that
        double* sum;        // Q_L * Q_R; P_R * Q_L, then P
        int k;              // the left window of the batch's first pair
    };
    batch group[batches_at_once];
    for (batch& b : group) {
        b = {take(), take(), take(), take(), take(), 0};
    }

    fft_batch_forward(lanes, work_t + 1, 0, m, power, scratch);
    const int pair_width = 2 * m;
    const int batch_width = lanes * pair_width;
    double error = 0.0;
    for (int p = 0; p < pairs;) {
        const int count = pairs - p >= batches_at_once * lanes ? batches_at_once : 1;

        // X^(m/4) * Q_R and Q = Q_L * Q_R. The denominators have been read
        // once their transforms are made, so Q can go over its windows.
        // within: every product of the round left outputs the normalization
        // may take without its check.
        bool within = true;
        for (int g = 0; g < count; ++g) {
            batch& b = group[g];
            b.k = 1 + p * pair_width + g * batch_width;
            fft_batch_forward(lanes, drm_den + b.k + m, pair_width, m, b.right_den, scratch);
            fft_batch_forward(lanes, drm_den + b.k, pair_width, m, b.left_den, scratch);
            bool w1 = false;
            bool w2 = false;
            const double e1 =
                fft_batch_product(lanes, power, b.right_den, m, b.shifted, scratch, w1);
            const double e2 =
                fft_batch_product(lanes, b.left_den, b.right_den, m, b.sum, scratch, w2);
            error = max3(error, e1, e2);
            within = within && w1 && w2;
        }
        static_assert(batches_at_once == 2, "the lists below name both batches");
        double* const first_normalized[] = {group[0].shifted, group[0].sum, group[1].shifted,
                                            group[1].sum};
        fft_batch_normalize_each(lanes, first_normalized, 2 * count, 2 * m, within);
        for (int g = 0; g < count; ++g) {
            const batch& b = group[g];
            fft_batch_scatter(lanes, b.sum, 2 * m, drm_den + b.k, pair_width);
            for (int lane = 0; lane < lanes; ++lane) {
                if (b.shifted[(m - 1) * lanes + lane] != 0.0) {
                    print_window_overflow();
                }
            }
        }

        // P = P_R * Q_L + P_L * (the lower half of X^(m/4) * Q_R).
        within = true;
        for (int g = 0; g < count; ++g) {
            const batch& b = group[g];
            fft_batch_forward(lanes, drm_num + b.k, pair_width, m, first, scratch);
            fft_batch_forward_batch(lanes, b.shifted + m * lanes, m, second, scratch);
            bool w1 = false;
            bool w2 = false;
            const double e1 =
                fft_batch_product(lanes, first, second, m, b.left_part, scratch, w1);
            fft_batch_forward(lanes, drm_num + b.k + m, pair_width, m, first, scratch);
            const double e2 = fft_batch_product(lanes, first, b.left_den, m, b.sum, scratch, w2);
            error = max3(error, e1, e2);
            within = within && w1 && w2;
        }
        double* const parts[] = {group[0].sum, group[0].left_part, group[1].sum,
                                 group[1].left_part};
        fft_batch_normalize_each(lanes, parts, 2 * count, 2 * m, within);
        for (int g = 0; g < count; ++g) {
            fft_batch_add(lanes, group[g].sum, group[g].left_part, group[g].sum, 2 * m);
        }
        double* const sums[] = {group[0].sum, group[1].sum};
        fft_batch_normalize_each(lanes, sums, count, 2 * m, false);
        for (int g = 0; g < count; ++g) {
            fft_batch_scatter(lanes, group[g].sum, 2 * m, drm_num + group[g].k, pair_width);
        }
        p += count * lanes;
    }

    copy_elements(work_t + 1, work_u + 1, m);
    return max2(error, mul_elements_fft(work_u + 1, work_u + 1, work_t + 1, m, fft_work));
}

static_assert(batch_buffers * 2 * fft_batch_max_length * fft_batch_max_lanes <= 6 * array_elements,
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
    keep_transform(work_t + 1, m, power_slot);
    double error = 0.0;
    int k = 1;
    for (int p = 1; p <= pairs; ++p) {
        const int j = k + m;
        keep_transform(drm_den + j, m, right_den_slot);
        double e1 = mul_elements_kept(work_t + 1, power_slot, drm_den + j, right_den_slot,
                                      work_u + 1, m);
        if (work_u[m] != 0.0) {
            print_window_overflow();
        }
        double e2 = mul_elements_fft(drm_num + k, work_u + m + 1, work_u + 2 * m + 1, m, fft_work);
        error = max3(error, e1, e2);

        keep_transform(drm_den + k, m, left_den_slot);
        e1 = mul_elements_kept(drm_num + j, no_kept_transform, drm_den + k, left_den_slot,
                               work_u + 1, m);
        add_elements(work_u + 1, work_u + 2 * m + 1, drm_num + k, 2 * m, +1);

        e2 = mul_elements_kept(drm_den + k, left_den_slot, drm_den + j, right_den_slot, work_u + 1,
                               m);
        copy_elements(work_u + 1, drm_den + k, 2 * m);
        error = max3(error, e1, e2);
        k = k + 2 * m;
    }

    // Square the power of X through a copy: a product must not write over
    // its own operands. The copy has the kept transform of the original.
    copy_elements(work_t + 1, work_u + 1, m);
    const double e =
        mul_elements_kept(work_u + 1, power_slot, work_u + 1, power_slot, work_t + 1, m);
    return max2(error, e);
}
