// Reciprocal by Newton's iteration y <- y + y*(1 - a*y), the working length
// doubling from 2 up to n, and division as a product with the reciprocal.
// n is a power of two, at least 2. scratch (work_u) needs 4n + 2 doubles,
// 4(n + g) + 2 at n + g elements.
// The products work in fft_work, where the reciprocal keeps a transform
// (keep_transform in fft_multiply.hpp). Both hold garbage afterwards.
#pragma once

// y = 1/a to n elements (n + 1 doubles), |1 - a*y| < R^(1-n). The divisor
// must be nonzero with a nonzero leading element (as every stripped nonzero
// long number has). The leading element of y comes from a double estimate
// and is not reduced: it may reach 2R. y must differ from a; a is not
// modified. Returns the largest rounding error of its products.
double reciprocal_long(const double* a, double* y, int n, double* scratch);

// out = p/q to n elements: p times 1/q, the product truncated to n
// elements. out must differ from p and q, which are not modified.
// Returns the larger of the reciprocal's and the final product's errors.
double div_long(const double* p, const double* q, double* out, int n, double* scratch);

// The same at n + g elements, 0 <= g <= max_guard_elements: reciprocal_long's
// iterations up to length n with their sums kept to n + g elements, then,
// in place of the second iteration at n, one third-order step
// y <- y + y*(r + r^2) whose product a*y is a guard product
// (guard_product.hpp, transform of n elements): no more products than
// reciprocal_long. (Below n = 4(g + 2): the second iteration at n and
// Newton steps at n + g.) y has n + g elements (n + g + 1 doubles) and
// |1 - a*y| < R^(1-n-g); g = 0 is reciprocal_long.
double reciprocal_guarded(const double* a, double* y, int n, int g, double* scratch);

// out = p/q to n + g elements: p times reciprocal_guarded(q), the product
// truncated to n + g elements. g = 0 is div_long.
double div_guarded(const double* p, const double* q, double* out, int n, int g, double* scratch);
