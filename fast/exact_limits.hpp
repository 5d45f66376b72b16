// The exact-double constants of the fast kernels: where the doubles are the
// whole numbers, and the bounds within which the quick rounding and the
// steps on the total carry stay exact (the proofs: rounding.hpp,
// total_carry.hpp). Each is written once here for every kernel.
#pragma once

// 2^52: from here on every double is whole; below it, x + 2^52 - 2^52
// rounds x >= 0 to a whole number exactly.
inline constexpr double pow2_52 = 4503599627370496.0;

// 1.5 * 2^52: for |f| < 2^51, f + 1.5 * 2^52 lies in (2^52, 2^53), where
// the doubles are the whole numbers, so subtracting it again rounds f to a
// whole number exactly.
inline constexpr double whole_rounder = 6755399441055744.0;

// 2^50: the largest magnitude the quick rounding passes on, and the bound
// of the elements the normalization's steps on the total carry take.
inline constexpr double total_carry_limit = 1125899906842624.0;

// 2^49 + 3: every total carry in the steps' domain is at most this in
// magnitude.
inline constexpr double total_carry_bound = 562949953421315.0;
