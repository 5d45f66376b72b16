// The powers of X = x^2 that every step of one arctangent (atan_drm.hpp)
// multiplies by: X^(m/4) at the tree level of input width m, for m = 4, 8,
// ..., n/2, and X^(n/4), by which a step advances x_power. They depend on x
// and n only, so they are made once per arctangent, by the squarings a step
// would make, and kept with the largest rounding error of those squarings:
// the steps read the same values, and fold in the same error, as if each
// made them itself. Works on the static arrays; not reentrant.
#pragma once

// Makes X^(m/4) for m = 4, 8, ..., n (n a power of two, 8 <= n <=
// max_working_length, x*x exact in double precision): X in four elements,
// normalized, then each power squared into the next, at length m, in
// work_u[1..2n] and fft_work. Returns the largest rounding error of the
// squarings, which tree_powers_error() gives until the next call.
double make_tree_powers(int x, int n);

// X^(m/4) as m elements, most significant first, as the last
// make_tree_powers left it (m a power of two from 4 to its n).
const double* tree_power(int m);

// The largest rounding error of the last make_tree_powers.
double tree_powers_error();
