#include "bignum/division.hpp"

#include "bignum/addition.hpp"
#include "bignum/fft_multiply.hpp"
#include "bignum/guard_product.hpp"
#include "bignum/long_number.hpp"

#include <cmath>

namespace {

constexpr int estimate_slot = 0;

// The two-element estimate t * R^(-e_a) of 1/a in double precision, t =
// R / (a[2]/R + a[1]); good to about one element. Clears y up to element
// count.
void estimate_reciprocal(const double* a, double* y, int count)
{
    const double radix = element_radix;
    y[0] = 1.0 - a[0];
    const double t = radix / (a[2] / radix + a[1]);
    y[1] = std::trunc(t);
    y[2] = std::trunc((t - y[1]) * radix);
    fill_elements(0, y + 3, count - 2);
}

// One Newton step y <- y + y*(1 - a*y) with products at d elements, the
// sum kept to e elements.
double newton_step(const double* a, double* y, int d, int e, double* scratch, double* residual)
{
    // y takes part in both products: its transform is made once, and kept
    // in fft_work.
    const work_area work = fft_work_area();
    keep_transform(y + 1, d, estimate_slot, work);
    const double err1 = mul_long_kept(a, no_kept_transform, y, estimate_slot, scratch, d, work);
    add_small_integer(1, scratch, residual, 2 * d, -1);
    const double err2 = mul_long_kept(y, estimate_slot, residual, no_kept_transform, scratch, d, work);
    add_long(y, scratch, y, e, +1);
    return max2(err1, err2);
}

// A Newton step at n + g elements from a y whose residual 1 - a*y is below
// a few units of R^(1-n): a*y is a product of n + g elements (the guard
// product), but the correction y*(1 - a*y) weighs R^(1-n) at most, and its
// error must stay below R^(1-n-g) only: both factors cut to the power of
// two m >= g + 3 elements are relatively off by R^(2-m) each, which keeps
// it there. (Where m reaches n, the correction is a guard product too.)
double guarded_newton_step(const double* a, double* y, int n, int g, double* scratch, double* residual)
{
    const int full = n + g;
    const double err1 = mul_long_guarded(a, y, scratch, n, g, fft_work);
    add_small_integer(1, scratch, residual, 2 * full, -1);
    int m = 2;
    while (m < g + 3) {
        m = 2 * m;
    }
    const double err2 = m < n ? mul_long(y, residual, scratch, m, fft_work)
                              : mul_long_guarded(y, residual, scratch, n, g, fft_work);
    add_long(y, scratch, y, full, +1);
    return max2(err1, err2);
}

// The step from a y whose residual r = 1 - a*y is below about R^(-n/2)
// (what the iterations up to length n leave) straight to n + g elements:
// y <- y + y*(r + r^2), whose residual is r^3. a*y is a guard product, so
// r is exact; r^2 weighs R^(-n) and is needed to R^(1-n-g) only, from its
// leading power of two m >= g + 4 elements; y*(r + r^2) weighs R^(-n/2)
// and is needed to R^(1-n-g) as well, which its product at n elements
// gives while n >= 4(g + 2). The products at n share y's transform, as in
// newton_step: the step costs what the second iteration at n does.
double third_order_step(const double* a, double* y, int n, int g, double* scratch, double* residual)
{
    const int full = n + g;
    const work_area work = fft_work_area();
    keep_transform(y + 1, n, estimate_slot, work);
    const double err1 = mul_long_guarded_kept(a, no_kept_transform, y, estimate_slot, scratch, n, g, work);
    add_small_integer(1, scratch, residual, 2 * full, -1);
    int m = 2;
    while (m < g + 4) {
        m = 2 * m;
    }
    const double err2 = mul_long(residual, residual, scratch, m, fft_work);
    add_long(residual, scratch, residual, full, +1);
    const double err3 = mul_long_kept(y, estimate_slot, residual, no_kept_transform, scratch, n, work);
    add_long(y, scratch, y, full, +1);
    return max3(err1, err2, err3);
}

}  // namespace

double reciprocal_guarded(const double* a, double* y, int n, int g, double* scratch)
{
    estimate_reciprocal(a, y, n + g);

    // A fixed schedule of k + 1 iterations for n = 2^k: the length d runs
    // 2, 4, ..., n, n; an iteration at length d leaves y correct to a little
    // under d elements, so the second one at full length completes it.
    // With guard elements the sums keep n + g elements from the first
    // iteration at n on, and from n = 4(g + 2) on a third-order step takes
    // the place of the second iteration at n. Below, guarded steps follow
    // the second iteration: each squares the residual, one of them enough
    // unless g comes near n (then as many as doubling n - 1 correct
    // elements takes to pass n + g).
    double* residual = scratch + 2 * (n + g) + 1;
    const int full = n + g;
    const bool third_order = g > 0 && n >= 4 * (g + 2);
    const int iterations = floor_log2(n) + (third_order ? 0 : 1);
    int d = 2;
    double error = 0.0;
    for (int i = 0; i < iterations; ++i) {
        error = max2(error, newton_step(a, y, d, min_int(full, 2 * d), scratch, residual));
        if (d < n) {
            d = 2 * d;
        }
    }
    if (third_order) {
        return max2(error, third_order_step(a, y, n, g, scratch, residual));
    }
    if (g > 0) {
        int correct = 2 * (n - 1);
        for (;;) {
            error = max2(error, guarded_newton_step(a, y, n, g, scratch, residual));
            if (correct >= full + 1) {
                break;
            }
            correct = 2 * correct;
        }
    }
    return error;
}

double div_guarded(const double* p, const double* q, double* out, int n, int g, double* scratch)
{
    const double err1 = reciprocal_guarded(q, out, n, g, scratch);
    const double err2 = mul_long_guarded(p, out, scratch, n, g, fft_work);
    copy_elements(scratch, out, n + g + 1);
    return max2(err1, err2);
}

double reciprocal_long(const double* a, double* y, int n, double* scratch)
{
    return reciprocal_guarded(a, y, n, 0, scratch);
}

double div_long(const double* p, const double* q, double* out, int n, double* scratch)
{
    return div_guarded(p, q, out, n, 0, scratch);
}
