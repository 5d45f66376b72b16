/*
 * Multiplies long numbers: the result's exponent is the sum of the operands' exponents, the
 * element product comes from the FFT (afresh or from kept transforms), then leading zero elements
 * are stripped.
 */
#include "bignum/fft_multiply.hpp"

#include "bignum/long_number.hpp"

work_area fft_work_area()
{
    return {fft_work, fft_work_doubles};
}

double mul_long(const double* p, const double* q, double* out, int n, double* work)
{
    out[0] = p[0] + q[0];
    const double error = mul_elements_fft(p + 1, q + 1, out + 1, n, work);
    // Stripping lowers out[0] by each leading zero element, so the carry-free top of the product
    // does not stay as a zero element 1.
    strip_leading_zeros(out, 2 * n);
    return error;
}

double mul_long_kept(const double* p, int p_slot, const double* q, int q_slot, double* out, int n,
                     work_area work)
{
    out[0] = p[0] + q[0];
    const double error = mul_elements_kept(p + 1, p_slot, q + 1, q_slot, out + 1, n, work);
    strip_leading_zeros(out, 2 * n);
    return error;
}
