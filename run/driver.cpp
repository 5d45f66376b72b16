#include "run/driver.hpp"

#include "bignum/addition.hpp"
#include "bignum/long_number.hpp"
#include "bignum/small_integer.hpp"
#include "drm/atan_drm.hpp"
#include "run/clock.hpp"
#include "run/error_stop.hpp"
#include "run/report.hpp"
#include "run/setup.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int drm_with_atan = 2;

}  // namespace

double sum_formula(int formula_index, int base, int digits_per_element, int series_count, int n, int* steps,
                   int guard)
{
    const int length = n + guard;
    double rounding_error = 0.0;
    // Past the sum, the report reads up to two elements beyond n: zeros.
    fill_elements(0, pi_sum, length + 3);
    for (int i = 0; i < formula_term_count[formula_index]; ++i) {
        const int c = formula_table[formula_index][i][0];
        const int x = formula_table[formula_index][i][1];
        const int t1 = clock_ms();
        steps[i] = drm_step_count(base, x, digits_per_element, series_count, n);
        rounding_error = max2(rounding_error, atan_inverse_drm(x, n, steps[i], guard));
        mul_small(atan_sum, c, work_t, length);
        add_long(pi_sum, work_t, atan_sum, length, +1);
        copy_elements(atan_sum, pi_sum, length + 1);
        std::printf("  ATAN(1/%6d),  DRM Step=%3d,  Time=%8.2f (s)\n", x, steps[i], (clock_ms() - t1) / 1000.0);
    }
    return rounding_error;
}

int drm_step_count(int base, int x, int digits_per_element, int element_count, int fmt_size)
{
    const double lambda = std::log(static_cast<double>(base)) / std::log(static_cast<double>(x));
    return static_cast<int>((((digits_per_element * 2.0) * element_count) * lambda) / fmt_size + 1.0);
}

int guard_count(int n, int element_count)
{
    const int past = n - 1 - element_count;
    return past < 0 ? 0 : min_int(past, guard_elements);
}

int first_guard(int fmt_size, int element_count)
{
    return guard_count(fmt_size, element_count) >= 1 ? 0 : added_guard_elements;
}

int working_length(int fmt_size, int element_count)
{
    return fmt_size + first_guard(fmt_size, element_count);
}

int proof_guards(int fmt_size, int guard, int element_count)
{
    return guard == 0 ? guard_count(fmt_size, element_count) : fmt_size + guard - 1 - element_count;
}

double pi_error_bound(int formula_index, int n, int guard, int element_count, const int* steps)
{
    // Per term c * arctan(1/x), first in units u = R^(1-n-guard) of pi's
    // last element:
    //  - the arctangent (exponent 0) is a sum of step quotients q_s, each
    //    off by a relative (4 + 2s) u at most: the divisor and the running
    //    power of x are truncated to n + guard elements (relative 2u each,
    //    the power once per step), and the reciprocal is good to u; the q_s
    //    add up to at most about 1/x. Each step also truncates its quotient
    //    and its addition below the arctangent's last element, u/R each;
    //  - the product by c and the addition into pi_sum drop at most one
    //    unit each.
    // Then the series left out, which weighs less than its first term,
    // 1/((2K+1) x^(2K+1)) for K = steps * n/4 terms summed. Twice the sum
    // leaves room for what the estimate rounds away.
    const double radix = element_radix;
    const int length = n + guard;
    const int guards = proof_guards(n, guard, element_count);
    const double guard_unit_in_u = std::pow(radix, length - 1 - element_count - guards);
    const double guard_exponent = element_count + guards;
    double bound = 0.0;
    for (int i = 0; i < formula_term_count[formula_index]; ++i) {
        const double c = std::fabs(static_cast<double>(formula_table[formula_index][i][0]));
        const double x = formula_table[formula_index][i][1];
        const double s = steps[i];
        const double arithmetic = c * (1.1 / x) * (4.0 + 2.0 * s) + c * 2.0 * s / radix + 2.0;
        const double k = s * (n / 4);
        const double log_series = std::log(c) - std::log(2.0 * k + 1.0) - (2.0 * k + 1.0) * std::log(x)
                                  + guard_exponent * std::log(radix);
        const double series = log_series > 700.0 ? HUGE_VAL : std::exp(log_series);
        bound += 2.0 * (arithmetic / guard_unit_in_u + series);
    }
    return bound + 1.0;
}

bool listing_is_certain(const double* sum, int element_count, int guards, double error_bound)
{
    // Fractional element L+1 is element L+2 of sum; the elements below the
    // guard add less than one unit of its last.
    const double radix = element_radix;
    const double e = error_bound + 1.0;
    if (guards <= 2) {
        double g = 0.0;
        double range = 1.0;
        for (int i = 0; i < guards; ++i) {
            g = g * radix + sum[element_count + 2 + i];
            range *= radix;
        }
        return g >= e && g <= range - 1.0 - e;
    }
    // More guards than a double holds as one integer: G = H * R^2 + T with
    // T the last two. A nonzero H keeps G at or above R^2, an H short of
    // its largest keeps G at least R^2 below the top of its range; a bound
    // of R^2 or more proves nothing.
    const double tail_range = radix * radix;
    if (e >= tail_range) {
        return false;
    }
    const double* const guard = sum + element_count + 2;
    bool head_zero = true;
    bool head_full = true;
    for (int i = 0; i < guards - 2; ++i) {
        head_zero = head_zero && guard[i] == 0.0;
        head_full = head_full && guard[i] == radix - 1.0;
    }
    const double tail = guard[guards - 2] * radix + guard[guards - 1];
    return (!head_zero || tail >= e) && (!head_full || tail <= tail_range - 1.0 - e);
}

double compute_pi(int formula_index, int base, int digits_per_element, int element_count, int fmt_size, int* n)
{
    // A first attempt at fmt_size sums the series as far as the printed
    // elements ask; an attempt with guard elements added sums them through
    // all of its elements.
    int guard = first_guard(fmt_size, element_count);
    int series_count = guard == 0 ? element_count : fmt_size + guard - 1;
    int steps[formula_slots] = {};
    double rounding_error = 0.0;
    for (;;) {
        digit_mode = -1;
        rounding_error = max2(rounding_error, sum_formula(formula_index, base, digits_per_element, series_count,
                                                          fmt_size, steps, guard));
        digit_mode = 1;
        normalize_elements(pi_sum + 1, fmt_size + guard);
        if (rounding_error >= trusted_rounding_error) {
            char message[96];
            char error_text[32];
            format_scientific(rounding_error, error_text, sizeof error_text);
            std::snprintf(message, sizeof message, "rounding error %s too large to trust the digits", error_text);
            error_stop(message);
        }
        const double bound = pi_error_bound(formula_index, fmt_size, guard, element_count, steps);
        if (listing_is_certain(pi_sum, element_count, proof_guards(fmt_size, guard, element_count), bound)) {
            break;
        }
        // The series or the guard cannot prove the last digits: sum again
        // with guard elements added, or with twice as many, and the series
        // through them, which settles it but for a vanishing chance.
        const int next = guard == 0 ? added_guard_elements : 2 * guard;
        if (next > max_guard_elements) {
            error_stop("the last digits could not be verified");
        }
        guard = next;
        series_count = fmt_size + guard - 1;
    }
    *n = fmt_size + guard;
    return rounding_error;
}

int run_pi_drm()
{
    int fmt_size = 0;
    int element_count = 0;
    int digit_count = 0;
    int digits_per_element = 0;
    int base = 0;
    int digit_offset = 0;
    const int formula_index = setup_run(drm_with_atan, ND, &fmt_size, &element_count, &digit_count,
                                        &digits_per_element, &base, &digit_offset);

    const int t0 = clock_ms();
    int n = 0;
    const double rounding_error = compute_pi(formula_index, base, digits_per_element, element_count, fmt_size, &n);
    write_report(pi_sum, element_count, digits_per_element, base, digit_offset, t0, rounding_error);
    close_report();
    return 0;
}
