#include "bignum/guard_product.hpp"

#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "threads/pool.hpp"

namespace {

bool in_digit_range(double x)
{
    const double radix = element_radix;
    if (digit_mode >= 0) {
        return x >= 0.0 && x < radix;
    }
    const double half = radix / 2.0;
    return x >= -half && x <= half;
}

// out[first..last-1] += the strip products that fall there: element
// a[n + j] * b[k] and b[n + j] * a[k] lands at out[n + 1 + j + k]. Whole
// numbers below 2^53: the order of the additions does not matter.
void add_strip_run(const double* a, const double* b, double* out, int n, int g, int first, int last)
{
    for (int j = 0; j < g; ++j) {
        const double aj = a[n + j];
        const double bj = b[n + j];
        const int offset = n + 1 + j;
        // k = i - offset runs over 0..n+g-1 against a's trailing element,
        // over 0..n-1 against b's.
        const int a_begin = first > offset ? first : offset;
        const int a_end = min_int(last, offset + n + g);
        for (int i = a_begin; i < a_end; ++i) {
            out[i] = out[i] + aj * b[i - offset];
        }
        const int b_end = min_int(last, offset + n);
        for (int i = a_begin; i < b_end; ++i) {
            out[i] = out[i] + bj * a[i - offset];
        }
    }
}

}  // namespace

void add_guard_strips(const double* a, const double* b, double* out, int n, int g)
{
    if (g <= 0) {
        return;
    }
    const int total = 2 * (n + g);
    fill_elements(0, out + 2 * n, 2 * g);
    // The strips reach out[n + 1] .. out[total - 1].
    const int first = n + 1;
    for_shares(total - first, [&](int begin, int end) {
        add_strip_run(a, b, out, n, g, first + begin, first + end);
    });
    // out[n + 1..] normalized with out[n] taking their carry; then that
    // carry moves up only as far as it leaves an element out of range.
    normalize_elements(out + n, total - n);
    for (int i = n; i >= 1 && !in_digit_range(out[i]); --i) {
        normalize_elements(out + i - 1, 2);
    }
}

double mul_elements_guarded(const double* a, const double* b, double* out, int n, int g, double* work)
{
    const double error = mul_elements_fft(a, b, out, n, work);
    add_guard_strips(a, b, out, n, g);
    return error;
}

double mul_long_guarded(const double* p, const double* q, double* out, int n, int g, double* work)
{
    if (g <= 0) {
        return mul_long(p, q, out, n, work);
    }
    out[0] = p[0] + q[0];
    const double error = mul_elements_guarded(p + 1, q + 1, out + 1, n, g, work);
    strip_leading_zeros(out, 2 * (n + g));
    return error;
}

double mul_long_guarded_kept(const double* p, int p_slot, const double* q, int q_slot, double* out, int n,
                             int g, work_area work)
{
    if (g <= 0) {
        return mul_long_kept(p, p_slot, q, q_slot, out, n, work);
    }
    out[0] = p[0] + q[0];
    const double error = mul_elements_kept(p + 1, p_slot, q + 1, q_slot, out + 1, n, work);
    add_guard_strips(p + 1, q + 1, out + 1, n, g);
    strip_leading_zeros(out, 2 * (n + g));
    return error;
}
