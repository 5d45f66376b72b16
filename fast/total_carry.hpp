// The carry normalization's step on the total carry, for elements that are
// all whole and within total_carry_limit: shared by the long normalization
// (normalize.cpp) and the side-by-side one (batch_normalize.cpp).
//
// normalize_elements_reference carries from the last element up: carry
// step i takes q_i = trunc(next_i / R) off next_i = a[i] + q_(i+1), and
// range step i passes up a +-1 p_i. Where all its sums are exact, the
// digits it leaves follow from the values alone: with C_i = q_i + p_i the
// total carry into a[i - 1] and u_i = a[i] + C_(i+1), the digit at i is
// u_i - C_i R with C_i = floor((u_i + b) / R), b = 0 in the standard form
// and (R - 1)/2 in the balanced one with an odd R. With an even R a half
// (u_i - R/2 a multiple of R) goes toward zero, to +R/2 where u_i > 0 and
// to -R/2 where u_i < 0 (a remainder of R/2 can be either end: then
// |u_i| >= R/2 >= 2, and v_i = c_i + p_(i+1) = +-R/2 means c_i has the
// sign of v_i, which is the sign of next_i and so of u_i): b = R/2 - 1
// where u_i > 0 and R/2 elsewhere (for u_i = 0 both give C_i = 0). a[0]
// ends as a[0] + C_1, the reference's (a[0] + q_1) + p_1 when a[0] is
// whole and small, and not -0.
//
// In doubles (total_carry_step), for a whole R from 3 to 2^32, elements x
// whole and at most 2^50 in magnitude: every |C| <= (2^50 + R) / (R - 1) +
// 1 <= 2^49 + 3 (if the carry in is within that bound, so is the one out,
// as |C_i| <= (|u_i| + R) / R), so |u| < 2^51 and, with w = u + b,
// w - (R - 1)/2, a multiple of 1/2 below 2^52, is exact as
// u + (b - (R - 1)/2). z = fl((w - (R - 1)/2) * fl(1/R)) lies within
// |z*| (2^-52 + 2^-106) of z* = (w - (R - 1)/2) / R, which is below 1/(2R)
// as |w - (R - 1)/2| <= 2^50 + 2^49 + 2^32 + 3. With w = kR + j,
// 0 <= j < R, z* lies in [k - 1/2 + 1/(2R), k + 1/2 - 1/(2R)], so z rounds
// to k = floor(w/R): z + 1.5 * 2^52 lies in (2^52, 2^53), where doubles are
// the whole numbers, and subtracting 1.5 * 2^52 again is exact. k R and
// u - k R are exact (below 2^52). No digit is -0: u is never -0 (x + C
// with C never -0, as a difference of two equal doubles is +0), so u - k R
// is a zero only as +0, as the reference's are.
#pragma once

#include "fast/exact_limits.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

// How the total carry is rounded: down (standard form), to the nearest
// with an odd radix (no halves), to the nearest with halves toward zero
// (balanced form, even radix).
enum class carry_rounding { down, nearest_odd, nearest_even };

// The rounding the digit form `mode` (digit_mode) asks for at a radix that
// is odd or not: down in the standard form (mode >= 0), else to the nearest.
inline carry_rounding total_carry_rounding(int mode, bool odd_radix)
{
    if (mode >= 0) {
        return carry_rounding::down;
    }
    return odd_radix ? carry_rounding::nearest_odd : carry_rounding::nearest_even;
}

// Whether a whole radix is odd.
inline bool odd_radix(double radix)
{
    return std::fmod(radix, 2.0) != 0.0;
}

template <carry_rounding rounding>
using carry_rounding_constant = std::integral_constant<carry_rounding, rounding>;

// body(carry_rounding_constant<r>{}) for r = rounding: the kernels take the
// rounding as a template argument, decltype(r)::value. The body is a lambda
// marked __attribute__((always_inline)) after its parameters, so that it is
// compiled for the instruction set of the kernel it is inlined into (GCC
// leaves a lambda marked [[gnu::always_inline]] there out of line, for the
// baseline).
template <class Body>
[[gnu::always_inline]] inline decltype(auto) with_carry_rounding(carry_rounding rounding,
                                                                const Body& body)
{
    switch (rounding) {
    case carry_rounding::down:
        return body(carry_rounding_constant<carry_rounding::down>{});
    case carry_rounding::nearest_odd:
        return body(carry_rounding_constant<carry_rounding::nearest_odd>{});
    case carry_rounding::nearest_even:
        break;
    }
    return body(carry_rounding_constant<carry_rounding::nearest_even>{});
}

// Whether the steps take the radix R: a whole number from 3 to 2^32.
inline bool total_carry_radix(double radix)
{
    return radix >= 3.0 && radix <= 4294967296.0 && radix == std::floor(radix);
}

template <class V>
struct total_carry_constants {
    V radix;
    V inverse;  // fl(1/R)
    V offset;   // b - (R - 1)/2 in the standard form; -1/2 with an even R
    V rounder;  // 1.5 * 2^52
    V sign;     // -0: the sign bit alone
};

// make(v): v in every lane of V.
template <class V, class Make>
[[gnu::always_inline]] inline total_carry_constants<V> make_total_carry_constants(
    double radix, carry_rounding mode, Make make)
{
    double offset = 0.0;
    if (mode == carry_rounding::down) {
        offset = -(radix - 1.0) / 2.0;
    } else if (mode == carry_rounding::nearest_even) {
        offset = -0.5;
    }
    return {make(radix), make(1.0 / radix), make(offset), make(whole_rounder), make(-0.0)};
}

// x and y bit by bit: op(x, y) on the bits of V (a vector of doubles, or
// double).
template <class V, class Op>
[[gnu::always_inline]] inline V bits_of(V x, V y, Op op)
{
    if constexpr (std::is_same_v<V, double>) {
        return std::bit_cast<double>(
            op(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y)));
    } else {
        using M = decltype(V{} < V{});
        return std::bit_cast<V>(op(std::bit_cast<M>(x), std::bit_cast<M>(y)));
    }
}

// One step on the elements x with the total carries in carry (updated);
// returns the digits. V: a vector of doubles or double. w - (R - 1)/2 is
// u + (b - (R - 1)/2): u - (R - 1)/2 in the standard form, u with an odd R,
// and with an even R u - 1/2 where u > 0, u + 1/2 where u < 0 (-1/2 with
// the sign bit of u flipped in; for u = +0, -1/2, which gives C = 0 too).
template <carry_rounding mode, class V>
[[gnu::always_inline]] inline V total_carry_step(V x, V& carry, const total_carry_constants<V>& c)
{
    const V u = x + carry;
    V w = u;
    if constexpr (mode == carry_rounding::down) {
        w = u + c.offset;
    } else if constexpr (mode == carry_rounding::nearest_even) {
        const V sign = bits_of(u, c.sign, [](auto p, auto q) { return p & q; });
        w = u + bits_of(c.offset, sign, [](auto p, auto q) { return p ^ q; });
    }
    const V z = w * c.inverse;
    const V k = (z + c.rounder) - c.rounder;
    carry = k;
    return u - k * c.radix;
}
