// The default build's kernels: the fast transform, with kept transforms,
// and the fast normalization, bit for bit the results of the plain ones.
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "fast/batch.hpp"
#include "fast/fft_fast.hpp"
#include "fast/normalize.hpp"
#include "threads/pool.hpp"

double mul_elements_fft(const double* a, const double* b, double* out, int n, double* work)
{
    return mul_elements_fft_fast(a, b, out, n, work);
}

static_assert(no_kept_transform == fft_fast_no_slot);

void keep_transform(const double* a, int n, int slot, work_area work)
{
    fft_fast_keep_transform(a, n, slot, work.start, work.doubles);
}

double mul_elements_kept(const double* a, int a_slot, const double* b, int b_slot, double* out,
                         int n, work_area work)
{
    return mul_elements_fft_fast_kept(a, a_slot, b, b_slot, out, n, work.start, work.doubles);
}

void normalize_elements(double* a, int count)
{
    normalize_elements_fast(a, count);
}

int batch_lanes(int n)
{
    return fft_batch_lanes(n);
}

int build_thread_limit()
{
    return max_threads;
}
