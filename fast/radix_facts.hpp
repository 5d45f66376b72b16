// What the fast normalization (normalize.cpp) needs to know of a radix:
// whether the steps on the total carry take it, whether it is odd, and the
// figures of the quick steps on short arrays, which divide by R with a
// multiply in integers.
#pragma once

#include "fast/exact_limits.hpp"
#include "fast/total_carry.hpp"

#include <cstdint>

namespace fast {

// The bounds of the quick steps (their division: normalize.cpp): elements
// 0 .. count - 1 whole and at most L in magnitude, so that with
// Q = floor(L / (R - 1)) + 2 every
// |C_i| <= (|u_i| + R - 1) / R <= (L + Q + R - 1) / R <= Q and
// |u_i| <= L + Q; K = ceil((L + Q) / R), so y <= 2 (L + Q) + 3R/2, which
// L keeps below 2^64 / R. L < 2^50, inside the domain of the steps on the
// total carry.

__extension__ using unsigned_128 = unsigned __int128;

// What the normalization needs to know of a radix.
struct radix_facts {
    double radix = 0.0;       // element_radix these are for
    bool total_carry = false;  // whole and from 3 to 2^32: the steps take it
    bool odd = false;
    // For the quick steps: L (below 0 if they never apply), K and M.
    double quick_limit = -1.0;
    std::int64_t quick_offset = 0;  // K
    std::uint64_t quick_magic = 0;
};

inline radix_facts make_radix_facts(double radix)
{
    radix_facts f;
    f.radix = radix;
    f.total_carry = total_carry_radix(radix);
    if (!f.total_carry) {
        return f;
    }
    const auto whole = static_cast<std::uint64_t>(radix);
    f.odd = odd_radix(radix);
    const auto r = static_cast<unsigned_128>(whole);
    const unsigned_128 quotient = (static_cast<unsigned_128>(1) << 64) / r;
    f.quick_magic = static_cast<std::uint64_t>(quotient + 1);
    // 2 L R / (R - 1) <= floor(2^64 / R) - 2R - 5 makes
    // 2 (L + Q) + 3R/2 <= 2 L R / (R - 1) + 4 + 3R/2 < 2^64 / R.
    if (quotient <= 2 * r + 5) {
        return f;
    }
    const unsigned_128 fit = (quotient - 2 * r - 5) * (r - 1) / (2 * r);
    const auto most = static_cast<unsigned_128>(total_carry_limit) - 1;
    const unsigned_128 limit = fit < most ? fit : most;
    const unsigned_128 carry = limit / (r - 1) + 2;
    f.quick_limit = static_cast<double>(static_cast<std::uint64_t>(limit));
    f.quick_offset = static_cast<std::int64_t>((limit + carry + r - 1) / r);
    return f;
}

}  // namespace fast
