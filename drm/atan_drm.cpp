#include "drm/atan_drm.hpp"

#include "bignum/addition.hpp"
#include "bignum/division.hpp"
#include "bignum/fft_multiply.hpp"
#include "bignum/guard_product.hpp"
#include "bignum/long_number.hpp"
#include "bignum/small_integer.hpp"
#include "drm/tree_merge.hpp"
#include "drm/tree_powers.hpp"
#include "threads/pool.hpp"

double atan_inverse_drm(int x, int n, int steps, int guard)
{
    const int length = n + guard;
    fill_elements(0, atan_sum, length + 1);
    set_small_integer(1, x_power, length);
    div_small(x_power, x, x_power, length);
    next_odd = 1.0;
    // Every step folds the squarings' error into its own.
    make_tree_powers(x, n);
    double error = 0.0;
    for (int s = 0; s < steps; ++s) {
        error = max2(error, drm_step(n, guard));
    }
    return error;
}

double drm_step(int n, int guard)
{
    // Leaves: term t of the step in the window of elements 4t-3 .. 4t, its
    // numerator +-1 and its odd denominator in the least significant element.
    // The odd denominators are whole numbers far below 2^53, so that
    // first + 2u is exactly what adding 2 u times gives: the terms can be
    // laid out in any order, and are shared among the threads.
    fill_elements(0, drm_num + 1, n);
    fill_elements(0, drm_den + 1, n);
    const double first_odd = next_odd;
    for_shares(n / 4, [&](int first, int last) {
        for (int u = first; u < last; ++u) {
            const int t = u + 1;
            drm_den[4 * t] = first_odd + 2.0 * u;
            normalize_elements(drm_den + 4 * t - 3, 4);
            drm_num[4 * t] = u % 2 == 0 ? 1.0 : -1.0;
        }
    });
    next_odd = first_odd + 2.0 * (n / 4);

    // The level of input width m multiplies by X^(m/4), X = x^2, kept
    // with the error of its squarings: the step's error takes it in.
    int pairs = n / 8;
    const int levels = floor_log2(2 * pairs);
    int m = 4;
    double error = tree_powers_error();
    for (int level = 0; level < levels; ++level) {
        error = max2(error, drm_merge_level(m, pairs, tree_power(m)));
        m = 2 * m;
        pairs = pairs / 2;
    }

    // The step's block P/Q and X^(n/4) = x^(n/2) as long numbers, whole
    // within n elements; as numbers of n + guard elements their guard
    // elements are zero (what a step's quotient and divisor left there is
    // cleared).
    const int length = n + guard;
    make_integer(drm_num, n);
    make_integer(drm_den, n);
    copy_elements(tree_power(n), work_t + 1, n);
    make_integer(work_t, n);
    fill_elements(0, drm_num + n + 1, guard);
    fill_elements(0, drm_den + n + 1, guard);
    fill_elements(0, work_t + n + 1, guard);

    // x_power advances to the power of x of the step's last term; the
    // divisor is Q * x_power, both truncated to n + guard elements.
    // (X^(n/4) is the same in every step, and x_power takes part in this
    // step's second product and the next step's first. Keeping both their
    // transforms from step to step, 8 MB at 2^18 out of the way of the
    // tree and the division, takes these two products from 14 to 11 ms at
    // 2^18, under 2 % of a run, and whole runs measured no faster: not
    // done.)
    const double e1 = mul_long_guarded(work_t, x_power, work_u, n, guard, fft_work);
    copy_elements(work_u, x_power, length + 1);
    const double e2 = mul_long_guarded(drm_den, x_power, work_u, n, guard, fft_work);
    copy_elements(work_u, work_t, length + 1);
    error = max3(error, e1, e2);

    const double e3 = div_guarded(drm_num, work_t, drm_den, n, guard, work_u);
    add_long(atan_sum, drm_den, work_u, length, +1);
    copy_elements(work_u, atan_sum, length + 1);
    return max2(error, e3);
}
