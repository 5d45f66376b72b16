// Products of n + g elements against GMP's exact products at the long
// lengths, n = 2^13 .. 2^18 (the largest fmt_size), g = 1..8.
#include "support/digit_globals.hpp"
#include "support/guard_product_check.hpp"

#include <gtest/gtest.h>

namespace {

class GuardProductLongTest : public DigitGlobalsTest {};

TEST_F(GuardProductLongTest, RandomBalancedProductsAreExact)
{
    for (const double radix : {19683.0, 100000.0, 456976.0}) {
        check_guarded_products(radix, true, 13, 18);
    }
}

}  // namespace
