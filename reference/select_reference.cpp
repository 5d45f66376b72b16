// The reference build's kernels (pi_drm_reference): the plain transform and
// the plain normalization.
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "reference/fft_product.hpp"
#include "threads/pool.hpp"

double mul_elements_fft(const double* a, const double* b, double* out, int n, double* work)
{
    return mul_elements_fft_reference(a, b, out, n, work);
}

// Nothing is kept: every product transforms both operands.
void keep_transform(const double*, int, int, work_area) {}

double mul_elements_kept(const double* a, int, const double* b, int, double* out, int n,
                         work_area work)
{
    return mul_elements_fft_reference(a, b, out, n, work.start);
}

void normalize_elements(double* a, int count)
{
    normalize_elements_reference(a, count);
}

// Products run one at a time, on one thread.
int batch_lanes(int)
{
    return 0;
}

int build_thread_limit()
{
    return 1;
}
