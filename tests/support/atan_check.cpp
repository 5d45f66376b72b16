/*
 * Runs atan_inverse_drm for arctan(1/x) with the driver's step count for n - 1 elements, capturing
 * what it prints. It then measures the resulting atan_sum against MPFR's arctan(1/x), both in
 * units of the last element and in units of the R^(1-n) bound. element_radix must already be set
 * by the caller.
 */
#include "support/atan_check.hpp"

#include "bignum/long_number.hpp"
#include "drm/atan_drm.hpp"
#include "run/driver.hpp"
#include "support/mpfr_reference.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdio>

ArctangentRun run_arctangent_against_mpfr(int base, int digits_per_element, int x, int n)
{
    const double radix = element_radix;
    ArctangentRun run;
    run.steps = drm_step_count(base, x, digits_per_element, n - 1, n);

    // Anything still buffered from earlier output is flushed first, so it does not land in the
    // captured console.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    run.rounding_error = atan_inverse_drm(x, n, run.steps);
    std::fflush(stdout);
    run.console = ::testing::internal::GetCapturedStdout();

    mpfr_t reference;
    mpfr_init2(reference, precision_for_elements(n, radix));
    mpfr_atan_inverse(x, reference);
    run.error_in_last_units = std::fabs(units_of_last_element(atan_sum, n, radix, reference));
    // R^(e-n) / R^(1-n) = R^(e-1)
    run.error_in_bound_units = run.error_in_last_units * std::pow(radix, atan_sum[0] - 1);
    mpfr_clear(reference);
    return run;
}
