#include "support/tree_leaves.hpp"

#include "bignum/long_number.hpp"

void lay_out_leaves(long x, int n, long c)
{
    fill_elements(0, drm_num + 1, n);
    fill_elements(0, drm_den + 1, n);
    for (int t = 1; t <= n / 4; ++t) {
        const long k = c + t - 1;
        drm_num[4 * t] = k % 2 == 0 ? 1.0 : -1.0;
        drm_den[4 * t] = static_cast<double>(2 * k + 1);
        normalize_elements(drm_den + 4 * t - 3, 4);
    }
    fill_elements(0, work_t + 1, 4);
    work_t[4] = static_cast<double>(x * x);
    normalize_elements(work_t + 1, 4);
}
