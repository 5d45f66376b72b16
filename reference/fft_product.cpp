/*
 * Multiplies a and b by the weighted transform. Both are loaded as complex arrays with zero
 * imaginary parts (a into work, b into out), transformed forward with the shared tables, and
 * multiplied entry by entry. The result is transformed back, rounded to whole numbers into the 2n
 * elements of out and normalized, and the largest distance rounded away is returned.
 */
#include "reference/fft_product.hpp"

#include "bignum/long_number.hpp"
#include "reference/fft_transform.hpp"

#include <cmath>

namespace {

constexpr int forward_direction = 0;
constexpr int inverse_direction = 1;

}  // namespace

double mul_elements_fft_reference(const double* a, const double* b, double* out, int n,
                                  double* work)
{
    for (int j = 0; j < n; ++j) {
        work[2 * j] = a[j];
        work[2 * j + 1] = 0.0;
        out[2 * j] = b[j];
        out[2 * j + 1] = 0.0;
    }
    // The transform tables lie past work's 2n doubles, so work needs 6n doubles.
    double* tables = work + 2 * n;
    weighted_fft(work, n, forward_direction, tables);
    weighted_fft(out, n, forward_direction, tables);

    for (int j = 0; j < n; ++j) {
        const double xr = work[2 * j];
        const double xi = work[2 * j + 1];
        const double yr = out[2 * j];
        const double yi = out[2 * j + 1];
        work[2 * j] = yr * xr - yi * xi;
        work[2 * j + 1] = yr * xi + yi * xr;
    }
    weighted_fft(work, n, inverse_direction, tables);

    // Entry j holds coefficient j - 1 of the product (most significant
    // first) in its imaginary part and coefficient n - 1 + j in its real part.
    double error = 0.0;
    for (int j = 0; j < n; ++j) {
        const double vr = work[2 * j];
        const double vi = work[2 * j + 1];
        // Halves round up: 2.5 gives 3, and -2.5 gives -2.
        const double re = std::floor(vr + 0.5);
        const double im = std::floor(vi + 0.5);
        error = max3(error, std::fabs(re - vr), std::fabs(im - vi));
        out[j] = im;
        out[n + j] = re;
    }
    normalize_elements_reference(out, 2 * n);
    return error;
}
