// The literal product: the reference that the fast products are checked
// against, and the one the reference build (pi_drm_reference) runs.
#pragma once

// mul_elements_fft's product (bignum/fft_multiply.hpp), same contract, by the
// plain transform of fft_transform.hpp, which rebuilds its tables for every
// transform, normalized by normalize_elements_reference.
double mul_elements_fft_reference(const double* a, const double* b, double* out, int n,
                                  double* work);
