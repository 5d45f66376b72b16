// Products of long numbers of n + g elements (guard_product.hpp) against
// GMP's exact products, shared by the fast and the slow tests.
#pragma once

// For every n = 2^k, k = log2_from..log2_to, and every g = 1..8: random
// element arrays of n + g elements (the leading element up to 2R, the
// others in the digit range of the form asked for) multiplied by
// mul_elements_guarded must give the exact product, every element but the
// leading one in the digit range; and the long-number product
// mul_long_guarded, stripped and cut to n + g elements as every product is,
// must be GMP's exact product truncated below that element (checked
// exactly: exact - truncated lies within the range the dropped elements
// can span).
void check_guarded_products(double radix, bool balanced, int log2_from, int log2_to);
