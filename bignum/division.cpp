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

// One Newton step y <- y + y*(1 - a*y) with products at d + g elements
// (transforms of d), the sum kept to e elements.
double newton_step(const double* a, double* y, int d, int g, int e, double* scratch, double* residual)
{
    // y takes part in both products: its transform is made once.
    keep_transform(y + 1, d, estimate_slot);
    const double err1 = mul_long_guarded_kept(a, no_kept_transform, y, estimate_slot, scratch, d, g);
    add_small_integer(1, scratch, residual, 2 * (d + g), -1);
    const double err2 = mul_long_guarded_kept(y, estimate_slot, residual, no_kept_transform, scratch, d, g);
    add_long(y, scratch, y, e, +1);
    return max2(err1, err2);
}

}  // namespace

double reciprocal_guarded(const double* a, double* y, int n, int g, double* scratch)
{
    estimate_reciprocal(a, y, n + g);

    // A fixed schedule for n = 2^k: k iterations at lengths 2, 4, ..., n,
    // then the last at n + g. An iteration at length d leaves y correct to
    // a little under d elements, and the next one doubles that, so one last
    // iteration completes y (without guard elements, a second one at n),
    // unless g comes near n: then it runs until the doubling from n - 1
    // elements passes n + g.
    double* residual = scratch + 2 * (n + g) + 1;
    const int rising = floor_log2(n);
    const int full = n + g;
    int last = 1;
    if (g > 0) {
        for (int correct = 2 * (n - 1); correct < full + 1; correct = 2 * correct) {
            ++last;
        }
    }
    int d = 2;
    double error = 0.0;
    for (int i = 0; i < rising; ++i) {
        error = max2(error, newton_step(a, y, d, 0, min_int(full, 2 * d), scratch, residual));
        if (d < n) {
            d = 2 * d;
        }
    }
    for (int i = 0; i < last; ++i) {
        error = max2(error, newton_step(a, y, n, g, full, scratch, residual));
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
