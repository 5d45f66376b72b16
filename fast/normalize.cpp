#include "fast/normalize.hpp"

#include "bignum/long_number.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/total_carry.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

// What normalize_elements_reference computes, step by step. Write c_i for
// a[i] as its carry pass leaves it and p_i for the +-1 its range step i
// passes up (0 if none). Carry step i meets next_i = a[i] + q_(i+1) (the
// original a[i]: the carry pass changes a[i] only at steps i and i + 1;
// at i = count - 1 just a[i]), takes q_i = trunc(next_i / R) and leaves
// c_i = next_i - q_i * R. Range step i meets v_i = c_i + p_(i+1) and, by
// the form and v_i, chooses p_i and the output d_i = v_i - p_i * R. So all
// that step i hands on is the pair (q_i, p_i), the state, and the step is
// a function
//     (next_i, p_(i+1)) -> (d_i, q_i, p_i),
// run from i = count - 1 (nothing carried in) down to i = 1; a[0] ends as
// a[0] + q_1, then +-1 if p_1 is.
//
// Exactness. If next_i is a whole number below 2^53 in magnitude and R is
// whole, fl(next_i / R) truncates to the exact quotient (it could reach
// the next integer k + 1 from below only if k + 1 - next_i / R >= 1/R were
// within half an ulp of k + 1, which needs next_i >= 2^53 - R), and
// q_i * R, c_i and the range step are exact: the step is integer
// arithmetic on whole numbers, and any exact evaluation of it gives the
// same numbers. next_i itself is the rounded sum fl(a[i] + q_(i+1)) here
// as in the reference, and every one is checked: either itself (in the
// vector steps and the reruns of the repair below) or through a[i] (in
// the steps one by one: a whole a[i] of magnitude at most 2^52 and a carry
// of at most 2^52 / (R - 1), which every exact run keeps, make an exact
// sum below 2^53). Signed
// zeros: every zero the reference leaves in a[1..count-1] is +0 (x - x,
// -R + R, -1 + 1 are +0 when rounding to nearest), and a[0] + q_1 is -0
// only if a[0] is -0; so for a[0] other than -0 the values decide every
// bit, and the sign of a zero carry changes nothing else either (it
// matters only in a sum of two zeros, whose result is a zero again).
//
// Outside that domain (a next_i past 2^52 or not whole, which a NaN, an
// infinity or a huge or fractional element gives; a radix that is not
// whole or not between 3 and 2^32; a[0] = -0) the steps run in doubles
// operation by operation as in the reference (double_steps), from the
// first element where the domain is left, with the state the steps above
// handed on.
//
// Blocks. The elements are cut into blocks and a block into chunks of
// consecutive elements. The chunks of a block run side by side, four per
// vector (two in the portable path), each from an assumed state (0, 0)
// instead of the state the chunk above hands on, writing their outputs
// into a buffer, not into the array.
// Then the chunks are repaired in order from the top: a chunk whose true
// incoming state is not (0, 0) is run again from its first element with
// the true state, alongside a rerun of the assumed one, until the two
// states agree after some element. From there on both runs meet the same
// elements with the same state, so they give the same outputs and the same
// final state: the first run's outputs are the true ones. If the states
// never agree, the true run covers the whole chunk. Either way the chunk's
// true final state is known: the assumed run's, or the true run's. The
// original elements are still in the array for the reruns, since the
// outputs went to the buffer, which is copied into the array once the
// block is repaired. With random data two runs from different states
// mostly agree within two or three elements (the difference in the carry
// shrinks by a factor R per element); a long run of carries (all elements
// R - 1, say) makes the repair cover whole chunks, which is slower but the
// same. A block where the domain of the vector step is left (see
// lane_step), or where a rerun meets a sum outside the domain, is not
// copied back but done element by element, as are the elements beyond the
// last block, next to a[0].
//
// Long arrays whose elements are all whole and at most 2^50 in magnitude
// (checked at once beforehand, as the long products' outputs nearly always
// are) take blocks of the same layout with a cheaper step, on the total
// carry alone (see normalize_in_range), and never leave its domain.
//
// Short arrays (fewer than fft_fast_normalize_least_blocked elements after
// a[0]) have no blocks: one pass of vector tests checks all their elements
// at once, and the quick steps (see there) then run without a check, one
// multiply per element in the chain; the elements next to a[0] after the
// blocks do the same. If any element is past the quick steps' limit, the
// steps one by one with their checks take over, as above.

namespace {

constexpr int chunks = fft_fast_normalize_chunks;
constexpr int longest_chunk = fft_fast_normalize_longest_chunk;
constexpr int shortest_chunk = fft_fast_normalize_shortest_chunk;
constexpr int length_step = 4;  // of chunk lengths: a multiple of every vector width
constexpr int block_capacity = chunks * longest_chunk;
// How far below its current element each chunk fetches ahead: six lines.
constexpr int chunk_fetch_distance = 48;
static_assert(chunks % length_step == 0 && longest_chunk % length_step == 0 &&
              shortest_chunk % length_step == 0 && shortest_chunk <= longest_chunk);

constexpr double two_52 = 4503599627370496.0;
constexpr double vector_limit = 2251799813685247.0;  // 2^51 - 1
constexpr double rounder = 6755399441055744.0;       // 1.5 * 2^52
constexpr std::uint64_t quick_value_limit = 2251799813685247;  // 2^51 - 1

__extension__ using wide = __int128;
__extension__ using wide_unsigned = unsigned __int128;

// Whether x is a whole number of magnitude at most 2^52: m + 2^52 lies in
// [2^52, 2^53], where doubles are the whole numbers, so it rounds m to a
// whole number, and subtracting 2^52 again is exact. NaN fails both tests.
[[gnu::always_inline]] inline bool inside(double x)
{
    const double m = std::fabs(x);
    return m <= two_52 && (m + two_52) - two_52 == m;
}

// ---------------------------------------------------------------------------
// The reference's operations, for everything outside the domain: carry
// step i and range step i + 1's correction of a[i] fused (the range step's
// +-1 into a[i] is added once the carry step i has left a[i], and changes
// nothing else). Runs steps top .. 1 and a[0]; next is what carry step top
// meets, pending what range step top + 1 passed up.

void double_steps(double* a, int top, double next, int pending)
{
    const double radix = element_radix;
    const bool balanced = digit_mode < 0;
    const double half = radix / 2.0;
    for (int i = top; i >= 1; --i) {
        const double q = std::trunc(next / radix);
        double ai = next - q * radix;
        next = a[i - 1] + q;
        if (pending > 0) {
            ai = ai + 1.0;
        } else if (pending < 0) {
            ai = ai - 1.0;
        }
        pending = 0;
        if (balanced) {
            if (ai > half) {
                pending = 1;
                ai = ai - radix;
            } else if (ai < -half) {
                pending = -1;
                ai = ai + radix;
            }
        } else if (ai < 0.0) {
            pending = -1;
            ai = ai + radix;
        }
        a[i] = ai;
    }
    if (pending > 0) {
        next = next + 1.0;
    } else if (pending < 0) {
        next = next - 1.0;
    }
    a[0] = next;
}

// ---------------------------------------------------------------------------
// The integer step, one element at a time.

struct carry_state {
    std::int64_t q;  // carry into the next element up
    std::int64_t p;  // range step's +-1 into it
};

[[gnu::always_inline]] inline bool operator==(carry_state x, carry_state y)
{
    return x.q == y.q && x.p == y.p;
}

// What carry step i meets in the reference: a[i] + q_(i+1), a[i] alone at
// the end.
[[gnu::always_inline]] inline double next_at(const double* a, int count, int i, carry_state s)
{
    return i == count - 1 ? a[i] : a[i] + static_cast<double>(s.q);
}

// Truncated quotient by multiplication: with s >= 53 + bit_width(R) and
// M = floor(2^s / R) + 1, M R = 2^s + e with 0 < e <= R, and for
// |x| < 2^53, x M / 2^s = x/R + x e / (R 2^s) differs from x/R by less
// than |x| / 2^s < 1/R, with the sign of x. The distance from a non-whole
// x/R up to the next integer is at least 1/R, so floor(x M / 2^s) is
// floor(x/R) for x >= 0; for x < 0 it lies just below x/R and gives
// ceil(x/R) - 1, whether x/R is whole or not, and adding 1 gives the
// truncation. s is at least 64 so that the high half of the 128-bit
// product is shifted (by s - 64); M < 2^63 for every R from 3 to 2^32.
struct int_divisor {
    std::int64_t radix;
    std::int64_t magic;
    int shift;  // s - 64
};

[[gnu::always_inline]] inline int_divisor make_divisor(double radix)
{
    const auto r = static_cast<std::int64_t>(radix);
    const auto width = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(r)));
    const int s = 53 + width < 64 ? 64 : 53 + width;
    const wide_unsigned m =
        (static_cast<wide_unsigned>(1) << s) / static_cast<wide_unsigned>(r) + 1;
    return {r, static_cast<std::int64_t>(m), s - 64};
}

// The step on next (whole, below 2^53 in magnitude) with the state s
// (updated); returns d_i. Branch free: the choices are products with 0 or 1.
template <bool balanced>
[[gnu::always_inline]] inline std::int64_t int_step(std::int64_t next, carry_state& s,
                                                    const int_divisor& d)
{
    const auto high = static_cast<std::int64_t>((static_cast<wide>(next) * d.magic) >> 64);
    const std::int64_t q =
        (high >> d.shift) + static_cast<std::int64_t>(static_cast<std::uint64_t>(next) >> 63);
    const std::int64_t v = next - q * d.radix + s.p;
    std::int64_t p;
    if constexpr (balanced) {
        p = static_cast<std::int64_t>(2 * v > d.radix) -
            static_cast<std::int64_t>(2 * v < -d.radix);
    } else {
        p = -static_cast<std::int64_t>(v < 0);
    }
    s = {q, p};
    return v - p * d.radix;
}

// Steps top .. bottom in place, one by one, with the true state s
// (updated), which has |q| <= 2^52 / (R - 1), as every state of an exact
// run does. Each element is checked: if it is whole and at most 2^52 in
// magnitude, next = a[i] + q is at most 2^52 R / (R - 1) < 2^53 and the
// reference's sum is exact, and so is the new |q| <= 2^52 / (R - 1).
// Otherwise the double steps take over from that element and finish the
// whole array, a[0] included, and the return is false.
template <bool balanced>
[[gnu::always_inline]] inline bool single_steps(double* a, int count, int top, int bottom,
                                                carry_state& s, const int_divisor& d)
{
    for (int i = top; i >= bottom; --i) {
        if (!inside(a[i])) {
            double_steps(a, i, next_at(a, count, i, s), static_cast<int>(s.p));
            return false;
        }
        const std::int64_t next = static_cast<std::int64_t>(a[i]) + s.q;
        a[i] = static_cast<double>(int_step<balanced>(next, s, d));
    }
    return true;
}

// a[0] + q_1, then +-1 as p_1 says, in the reference's operations.
[[gnu::always_inline]] inline void finish_top(double* a, carry_state s)
{
    const double top = a[0] + static_cast<double>(s.q);
    a[0] = s.p != 0 ? top + static_cast<double>(s.p) : top;
}

// ---------------------------------------------------------------------------
// The quick steps: for elements all checked at once beforehand, one
// integer step per element with one dependency from each to the next.
//
// The digits the reference leaves are decided by the value alone. Write
// u_i for what position i holds once everything below it has been passed
// up: u_i = next_i + p_(i+1) = a[i] + q_(i+1) + p_(i+1), and the
// element's final value is v_i - p_i R with v_i = c_i + p_(i+1), congruent
// to u_i mod R. As long as every step is exact, the value is kept
// (u_i R^(count - 1 - i) plus the digits below it is the value of
// a[i .. count - 1]), so the digits below i and the elements decide u_i.
// And the digit at i is u_i's remainder in the digit form's range: in
// [0, R) in the standard form, in [-R/2, R/2] in the balanced one, where
// for an even R a remainder of R/2 can be either end: then |u_i| >= R/2
// >= 2 and v_i = +-R/2 means c_i = v_i - p_(i+1) has the sign of v_i,
// which is the sign of next_i = u_i - p_(i+1) and so of u_i (they differ
// by at most 1). So the reference's digit is what u_i leaves when divided
// by R with the quotient C_i rounded down (standard form), or to the
// nearest with halves toward zero (balanced: +R/2 if u_i > 0, -R/2 if
// u_i < 0); C_i = q_i + p_i passes on, u_(i-1) = a[i-1] + C_i, and a[0]
// ends as a[0] + C_1, which is the reference's a[0] whenever a[0] is whole
// and small (the reference's sums are exact then, and make the same value).
//
// The division: with y = u_i + b + K R, b = 0 (standard form) or
// floor(R/2) (balanced: halves go up) and K R at least every |u_i|, y is
// at least 0 and floor(y / R) = C_i + K. For 0 <= y < 2^64 / R it is the
// high half of y M with M = floor(2^64 / R) + 1 (M R = 2^64 + e,
// 0 < e <= R, and y M / 2^64 = y/R + y e / (R 2^64) is above y/R by less
// than 1/R), and the remainder y - (C_i + K) R is the digit plus b. In
// the balanced form with an even R that remainder 0 means u_i - R/2 is a
// multiple of R: a half, which goes down instead if u_i > 0 (rare:
// a branch, not in the chain). The chain is then one addition and one
// multiply per element: y_(i-1) = (a[i-1] + b + K R - K) + (C_i + K).
//
// The bounds (make_facts): elements 0 .. top whole and at most L in
// magnitude, and an incoming |C| at most Q = floor(L / (R - 1)) + 2, so
// that every |C_i| <= (|u_i| + R - 1) / R <= (L + Q + R - 1) / R <= Q and
// |u_i| <= L + Q; K = ceil((L + Q) / R), so y <= 2 (L + Q) + 3R/2, which
// L keeps below 2^64 / R. And L < 2^51, so the reference's every sum is
// exact.

struct radix_facts {
    double radix = 0.0;  // element_radix these are for
    bool exact = false;  // whole and from 3 to 2^32: the integer steps apply
    int_divisor divisor{};
    // For the quick steps: L (below 0 if they never apply), Q, K and M.
    double quick_limit = -1.0;
    std::int64_t quick_carry_limit = 0;
    std::int64_t quick_offset = 0;  // K
    std::uint64_t quick_magic = 0;
};

radix_facts make_facts(double radix)
{
    radix_facts f;
    f.radix = radix;
    f.exact = total_carry_radix(radix);  // the integer steps take the same radices
    if (!f.exact) {
        return f;
    }
    f.divisor = make_divisor(radix);
    const auto r = static_cast<wide_unsigned>(static_cast<std::uint64_t>(radix));
    const wide_unsigned quotient = (static_cast<wide_unsigned>(1) << 64) / r;
    f.quick_magic = static_cast<std::uint64_t>(quotient + 1);
    // 2 L R / (R - 1) <= floor(2^64 / R) - 2R - 5 makes
    // 2 (L + Q) + 3R/2 <= 2 L R / (R - 1) + 4 + 3R/2 < 2^64 / R.
    if (quotient <= 2 * r + 5) {
        return f;
    }
    const wide_unsigned fit = (quotient - 2 * r - 5) * (r - 1) / (2 * r);
    const wide_unsigned limit = fit < quick_value_limit ? fit : quick_value_limit;
    const wide_unsigned carry = limit / (r - 1) + 2;
    f.quick_limit = static_cast<double>(static_cast<std::uint64_t>(limit));
    f.quick_carry_limit = static_cast<std::int64_t>(carry);
    f.quick_offset = static_cast<std::int64_t>((limit + carry + r - 1) / r);
    return f;
}

// The facts of the radix met last: the radix changes at most a few times
// in a run, and the divisions that make them are slow next to the
// normalization of a few elements.
radix_facts known_facts;

[[gnu::always_inline]] inline const radix_facts& facts_of(double radix)
{
    if (radix != known_facts.radix) {
        known_facts = make_facts(radix);
    }
    return known_facts;
}

// Steps top .. 1 and a[0], with the total carry carry (q + p of the state
// the reference hands on) into a[top], on elements 0 .. top that are whole
// and at most quick_limit in magnitude, with |carry| at most
// quick_carry_limit.
template <carry_rounding mode>
[[gnu::always_inline]] inline void quick_steps(double* a, int top, std::int64_t carry,
                                               const radix_facts& f)
{
    const std::int64_t radix = f.divisor.radix;
    const std::uint64_t magic = f.quick_magic;
    const std::int64_t k = f.quick_offset;
    const std::int64_t b = mode == carry_rounding::down ? 0 : radix / 2;
    const std::int64_t offset = b + k * radix - k;
    const std::int64_t positive = b + k * radix;  // y above it: u_i > 0
    std::int64_t high = carry + k;                  // C + K
    for (int i = top; i >= 1; --i) {
        const std::int64_t y = (static_cast<std::int64_t>(a[i]) + offset) + high;
        high = static_cast<std::int64_t>(
            (static_cast<wide_unsigned>(static_cast<std::uint64_t>(y)) * magic) >> 64);
        const std::int64_t r = y - high * radix;
        std::int64_t digit = r - b;
        if constexpr (mode == carry_rounding::nearest_even) {
            // r == 0 and y > positive in one test, so that the branch is
            // taken only for a half (not on the sign of u_i alone).
            if ((r | ((positive - y) >> 63 ^ -1)) == 0) [[unlikely]] {
                digit = b;
                high -= 1;
            }
        }
        a[i] = static_cast<double>(digit);
    }
    a[0] = static_cast<double>(static_cast<std::int64_t>(a[0]) + (high - k));
}

// ---------------------------------------------------------------------------
// The vector step: W chunks side by side, in doubles; W = 4 in the AVX2
// entry point (one instruction per operation), W = 2 in the portable one
// (SSE2). Values of these types never cross a call that is not inlined
// (the build silences GCC's note about the calling convention,
// -Wno-psabi, for this file).

using simd::broadcast;
using simd::load_vec;
using simd::mask_of;
using simd::store_vec;
using simd::transpose;
using simd::vec4;
using vec2 = double __attribute__((vector_size(16)));

template <class V>
constexpr int width = simd::lanes_of<V>;

// v where m is set, +0 elsewhere.
template <class V>
[[gnu::always_inline]] inline V keep(mask_of<V> m, V v)
{
    return std::bit_cast<V>(m & std::bit_cast<mask_of<V>>(v));
}

template <class V>
[[gnu::always_inline]] inline V bitwise_and(V x, V y)
{
    return std::bit_cast<V>(std::bit_cast<mask_of<V>>(x) & std::bit_cast<mask_of<V>>(y));
}

template <class V>
[[gnu::always_inline]] inline V bitwise_xor(V x, V y)
{
    return std::bit_cast<V>(std::bit_cast<mask_of<V>>(x) ^ std::bit_cast<mask_of<V>>(y));
}

// Rows become columns (the four-lane one is simd::transpose).
[[gnu::always_inline]] inline void transpose(vec2 (&r)[2])
{
    using index = std::int64_t __attribute__((vector_size(16)));
    const vec2 t0 = __builtin_shuffle(r[0], r[1], index{0, 2});
    r[1] = __builtin_shuffle(r[0], r[1], index{1, 3});
    r[0] = t0;
}

template <class V>
struct vector_constants {
    V radix;
    V inverse;      // fl(1/R)
    V below_half;   // (R - 1)/2
    V half;         // R/2
    V minus_half;   // -R/2
    V one;
    V minus_one;
    V sign;         // -0: the sign bit alone
    V rounder;      // 1.5 * 2^52
    V two_52;
};

template <class V>
[[gnu::always_inline]] inline vector_constants<V> make_vector_constants(double radix)
{
    return {broadcast<V>(radix),       broadcast<V>(1.0 / radix), broadcast<V>((radix - 1.0) / 2.0),
            broadcast<V>(radix / 2.0), broadcast<V>(-radix / 2.0), broadcast<V>(1.0),
            broadcast<V>(-1.0),        broadcast<V>(-0.0),        broadcast<V>(rounder),
            broadcast<V>(two_52)};
}

// The state of W chunks, whole numbers in doubles.
template <class V>
struct lane_state {
    V q;
    V p;
};

// Whether the vector step's domain was left by any next it met: the
// largest magnitude (must not pass 2^51 - 1) and whether each was whole
// (as in inside: m rounded to a whole number, for m up to 2^52; larger m
// fail the first test anyway).
template <class V>
struct domain_check {
    V largest;
    mask_of<V> not_whole;
};

// One step of W chunks on their elements x; returns the W outputs.
// With m = |next| whole and at most 2^51 - 1 (checked; a NaN fails the
// test of wholeness), every operation is exact or provably rounds the right
// way:
//  - next = x + q is the reference's sum.
//  - m - (R - 1)/2 is exact (a multiple of 1/2 below 2^52), and
//    z = fl((m - (R - 1)/2) * fl(1/R)) is within a relative 2^-52 + 2^-106
//    of z* = m/R - 1/2 + 1/(2R), so within (m/R) 2^-52 (1 + 2^-54) < 1/(2R)
//    of it. With m = qR + j, 0 <= j < R, z* lies in
//    [q - 1/2 + 1/(2R), q + 1/2 - 1/(2R)], so z lies strictly between
//    q - 1/2 and q + 1/2 and rounds to q = trunc(m/R): with |z| < 2^51,
//    z + 1.5 * 2^52 lies in [2^52, 2^53], where doubles are the whole
//    numbers, and (z + 1.5 * 2^52) - 1.5 * 2^52 is z rounded, exactly.
//  - q R and r = m - q R (in [0, R)) are exact; next's sign bit on q and
//    r gives trunc(next/R) and c = next - trunc(next/R) R.
//  - v = c + p, and the range step's choice, as the reference.
// No output is -0: v = c + p is a sum with p = +0 or +-1, d = v - p R or
// v + (+0 or R), which are zero only as +0.
template <bool balanced, class V>
[[gnu::always_inline]] inline V lane_step(V x, lane_state<V>& s, domain_check<V>& d,
                                          const vector_constants<V>& c)
{
    const V next = x + s.q;
    const V sign = bitwise_and(next, c.sign);
    const V m = bitwise_xor(next, sign);
    d.largest = m > d.largest ? m : d.largest;
    d.not_whole |= ((m + c.two_52) - c.two_52) != m;
    const V z = (m - c.below_half) * c.inverse;
    const V q = (z + c.rounder) - c.rounder;
    const V r = m - q * c.radix;
    const V v = bitwise_xor(r, sign) + s.p;
    V p;
    V out;
    if constexpr (balanced) {
        const V low = keep(v < c.minus_half, c.minus_one);
        p = v > c.half ? c.one : low;
        out = v - p * c.radix;
    } else {
        const mask_of<V> low = v < 0.0;
        p = keep(low, c.minus_one);
        out = v + keep(low, c.radix);
    }
    s = {bitwise_xor(q, sign), p};
    return out;
}

// The chunk length of the next block when positions 1 .. top are left: the
// longest that fits, a multiple of length_step up to longest_chunk; 0 once
// fewer than shortest_chunk per chunk are left.
int block_length(int top)
{
    if (top < chunks * shortest_chunk) {
        return 0;
    }
    const int fit = top / chunks / length_step * length_step;
    return fit < longest_chunk ? fit : longest_chunk;
}

// The runs of one block's chunks side by side: chunk j (0 .. chunks - 1)
// covers positions top - (j + 1) * length + 1 .. top - j * length, from the
// top down; its outputs go to out[position - bottom], bottom the block's
// lowest position. length: a multiple of the vector width. step(g, x) takes
// one element of each chunk of group g (chunks w g .. w g + w - 1, one per
// lane) and returns their outputs; each group's state is the step's.
template <class V, class Step>
[[gnu::always_inline]] inline void chunk_runs(const double* a, int top, int length, double* out,
                                              Step& step)
{
    constexpr int w = width<V>;
    constexpr int groups = chunks / w;  // vectors side by side
    const int bottom = top - chunks * length + 1;
    for (int t = 0; t < length; t += w) {
        // Rows: the w elements of chunk w g + k at positions
        // base - (w g + k) length + 0 .. w - 1, the highest first in the
        // run; the transposes turn them into the columns x[g][e], element
        // e of each of the w chunks.
        const int base = top - t - (w - 1);
        if (t % 8 == 0) {
            // Each chunk reads its own stream of lines downward, sixteen at
            // once: more than the processor's own fetching ahead follows.
            for (int j = 0; j < chunks; ++j) {
                const int ahead = base - j * length - chunk_fetch_distance;
                __builtin_prefetch(a + (ahead > 0 ? ahead : 0), 0, 3);
            }
        }
        V x[groups][w];
#pragma GCC unroll 16
        for (int g = 0; g < groups; ++g) {
#pragma GCC unroll 4
            for (int k = 0; k < w; ++k) {
                x[g][k] = load_vec<V>(a + base - (w * g + k) * length);
            }
            transpose(x[g]);
        }
        // The groups' steps interleaved, so that independent chains are
        // in flight side by side.
#pragma GCC unroll 4
        for (int e = w - 1; e >= 0; --e) {
#pragma GCC unroll 16
            for (int g = 0; g < groups; ++g) {
                x[g][e] = step(g, x[g][e]);
            }
        }
#pragma GCC unroll 16
        for (int g = 0; g < groups; ++g) {
            transpose(x[g]);
#pragma GCC unroll 4
            for (int k = 0; k < w; ++k) {
                store_vec(out + (base - (w * g + k) * length - bottom), x[g][k]);
            }
        }
    }
}

// The checked step of chunk_runs, each group of chunks with its state and
// all of them with one domain check.
template <bool balanced, class V>
struct assumed_step {
    static constexpr int groups = chunks / width<V>;
    const vector_constants<V>& c;
    lane_state<V> s[groups];
    domain_check<V> d;
    [[gnu::always_inline]] V operator()(int g, V x)
    {
        return lane_step<balanced>(x, s[g], d, c);
    }
};

// The assumed runs of one block (chunk_runs) with state (0, 0) at each
// chunk's top; the chunks' final states go to end. Returns whether every
// next stayed in the vector step's domain (if not, nothing it wrote means
// anything).
template <bool balanced, class V>
[[gnu::always_inline]] inline bool assumed_runs(const double* a, int top, int length, double* out,
                                                carry_state* end, const vector_constants<V>& c)
{
    constexpr int w = width<V>;
    constexpr int groups = chunks / w;
    assumed_step<balanced, V> step{c, {}, {broadcast<V>(0.0), mask_of<V>{}}};
    for (lane_state<V>& g : step.s) {
        g = {broadcast<V>(0.0), broadcast<V>(0.0)};
    }
    chunk_runs<V>(a, top, length, out, step);
    const lane_state<V>* const s = step.s;
    const domain_check<V>& d = step.d;
    bool ok = true;
    for (int k = 0; k < w; ++k) {
        ok = ok && d.largest[k] <= vector_limit && d.not_whole[k] == 0;
    }
    if (!ok) {
        return false;
    }
    for (int g = 0; g < groups; ++g) {
        for (int k = 0; k < w; ++k) {
            end[w * g + k] = {static_cast<std::int64_t>(s[g].q[k]),
                              static_cast<std::int64_t>(s[g].p[k])};
        }
    }
    return true;
}

// The repair of one block (see the top), given the true state at its top
// (updated to the true state below it). Every next of the assumed runs
// passed the check; a rerun with the true state meets other sums, which
// are checked again (an element with a tiny fraction may give a whole sum
// with a large carry and a fraction with a small one). Returns false if
// one of them leaves the domain; then out and state mean nothing.
template <bool balanced>
[[gnu::always_inline]] inline bool repair(const double* a, int top, int length, double* out,
                                          const carry_state* end, carry_state& state,
                                          const int_divisor& d)
{
    const int bottom = top - chunks * length + 1;
    for (int j = 0; j < chunks; ++j) {
        if (state == carry_state{0, 0}) {
            state = end[j];
            continue;
        }
        carry_state assumed{0, 0};
        const int first = top - j * length;
        const int last = first - length + 1;
        bool met = false;
        for (int i = first; i >= last && !met; --i) {
            const double next = a[i] + static_cast<double>(state.q);
            if (!inside(next)) {
                return false;
            }
            out[i - bottom] =
                static_cast<double>(int_step<balanced>(static_cast<std::int64_t>(next), state, d));
            const double assumed_next = a[i] + static_cast<double>(assumed.q);
            int_step<balanced>(static_cast<std::int64_t>(assumed_next), assumed, d);
            met = state == assumed;
        }
        if (met) {
            state = end[j];
        }
    }
    return true;
}

// Whether a[first .. last] (first <= last) are all whole numbers of
// magnitude at most limit (at most 2^52; the test of inside, a vector at a
// time, the last one overlapping the one before if need be). NaN fails.
template <class V>
[[gnu::always_inline]] inline bool all_within(const double* a, int first, int last, double limit)
{
    constexpr int w = width<V>;
    if (last - first + 1 < w) {
        bool ok = true;
        for (int i = first; i <= last; ++i) {
            const double m = std::fabs(a[i]);
            ok = ok && m <= limit && (m + two_52) - two_52 == m;
        }
        return ok;
    }
    const V most = broadcast<V>(limit);
    const V big = broadcast<V>(two_52);
    const V sign = broadcast<V>(-0.0);
    mask_of<V> ok = broadcast<V>(0.0) == broadcast<V>(0.0);
    const auto test = [&](int i) {
        const V m = bitwise_xor(load_vec<V>(a + i), bitwise_and(load_vec<V>(a + i), sign));
        ok &= (m <= most) & (((m + big) - big) == m);
    };
    int i = first;
    for (; i <= last - w + 1; i += w) {
        test(i);
    }
    if (i <= last) {
        test(last - w + 1);
    }
    bool all = true;
    for (int k = 0; k < w; ++k) {
        all = all && ok[k] != 0;
    }
    return all;
}

// Steps top .. 1 and a[0] with the true state s at the top: the quick
// steps if the elements and s allow them, else the steps one by one with
// their checks (and the double steps from the first element outside the
// domain on).
template <bool balanced, class V>
[[gnu::always_inline]] inline void finish_steps(double* a, int count, int top, carry_state s,
                                                const radix_facts& f)
{
    const std::int64_t carry = s.q + s.p;
    const std::int64_t size = carry < 0 ? -carry : carry;
    if (size <= f.quick_carry_limit && all_within<V>(a, 0, top, f.quick_limit)) {
        if (!balanced) {
            quick_steps<carry_rounding::down>(a, top, carry, f);
        } else if (f.divisor.radix % 2 != 0) {
            quick_steps<carry_rounding::nearest_odd>(a, top, carry, f);
        } else {
            quick_steps<carry_rounding::nearest_even>(a, top, carry, f);
        }
    } else if (single_steps<balanced>(a, count, top, 1, s, f.divisor)) {
        finish_top(a, s);
    }
}

// ---------------------------------------------------------------------------
// The steps on the total carry (total_carry.hpp), for long arrays whose
// elements (a[0] included) are all whole and within total_carry_limit,
// checked at once beforehand: the long products' outputs nearly always
// are. The blocks and their repair are those of the steps above with the
// total carry as the whole state; the elements past the last block are
// done one by one with the same step. Nothing leaves the domain, so
// nothing falls back to the reference's operations.

// The step on the total carry for chunk_runs, each group of chunks with
// its carries.
template <carry_rounding mode, class V>
struct assumed_carry_step {
    static constexpr int groups = chunks / width<V>;
    const total_carry_constants<V>& c;
    V carry[groups];
    [[gnu::always_inline]] V operator()(int g, V x)
    {
        return total_carry_step<mode>(x, carry[g], c);
    }
};

// The assumed runs of one block (as assumed_runs, state 0 at each chunk's
// top); end receives the chunks' final carries.
template <carry_rounding mode, class V>
[[gnu::always_inline]] inline void assumed_carry_runs(const double* a, int top, int length,
                                                      double* out, double* end,
                                                      const total_carry_constants<V>& c)
{
    constexpr int w = width<V>;
    constexpr int groups = chunks / w;
    assumed_carry_step<mode, V> step{c, {}};
    for (V& g : step.carry) {
        g = broadcast<V>(0.0);
    }
    chunk_runs<V>(a, top, length, out, step);
    const V* const carry = step.carry;
    for (int g = 0; g < groups; ++g) {
        for (int k = 0; k < w; ++k) {
            end[w * g + k] = carry[g][k];
        }
    }
}

// The repair of one block (as repair) given the true carry at its top,
// updated to the true carry below it.
template <carry_rounding mode>
[[gnu::always_inline]] inline void repair_carries(const double* a, int top, int length,
                                                  double* out, const double* end, double& carry,
                                                  const total_carry_constants<double>& c)
{
    const int bottom = top - chunks * length + 1;
    for (int j = 0; j < chunks; ++j) {
        if (carry == 0.0) {
            carry = end[j];
            continue;
        }
        double assumed = 0.0;
        const int first = top - j * length;
        const int last = first - length + 1;
        bool met = false;
        for (int i = first; i >= last && !met; --i) {
            out[i - bottom] = total_carry_step<mode>(a[i], carry, c);
            total_carry_step<mode>(a[i], assumed, c);
            met = carry == assumed;
        }
        if (met) {
            carry = end[j];
        }
    }
}

template <carry_rounding mode, class V>
[[gnu::always_inline]] inline void normalize_in_range(double* a, int count, double radix)
{
    const total_carry_constants<V> c = make_total_carry_constants<V>(radix, mode, broadcast<V>);
    const total_carry_constants<double> one =
        make_total_carry_constants<double>(radix, mode, [](double v) { return v; });
    alignas(32) double out[block_capacity];
    double end[chunks];
    double carry = 0.0;
    int top = count - 1;  // positions 1 .. top are left
    for (int length = block_length(top); length > 0; length = block_length(top)) {
        const int size = chunks * length;
        const int bottom = top - size + 1;
        assumed_carry_runs<mode>(a, top, length, out, end, c);
        repair_carries<mode>(a, top, length, out, end, carry, one);
        for (int i = 0; i < size; i += width<V>) {
            store_vec(a + bottom + i, load_vec<V>(out + i));
        }
        top = bottom - 1;
    }
    for (int i = top; i >= 1; --i) {
        a[i] = total_carry_step<mode>(a[i], carry, one);
    }
    a[0] = a[0] + carry;
}

// The whole normalization for a radix in the exact range, a[0] other than
// -0 and at least a block's worth of elements: full blocks from the end of
// the array, one shorter block, the rest one by one, a[0]; from the first
// element outside the domain on, the double steps.
template <bool balanced, class V>
[[gnu::always_inline]] inline void normalize_exact(double* a, int count, const radix_facts& f)
{
    const int_divisor& d = f.divisor;
    const vector_constants<V> c = make_vector_constants<V>(f.radix);
    alignas(32) double out[block_capacity];
    carry_state end[chunks];
    carry_state state{0, 0};
    int top = count - 1;  // positions 1 .. top are left
    for (int length = block_length(top); length > 0; length = block_length(top)) {
        const int size = chunks * length;
        const int bottom = top - size + 1;
        carry_state below = state;
        if (assumed_runs<balanced>(a, top, length, out, end, c) &&
            repair<balanced>(a, top, length, out, end, below, d)) {
            state = below;
            for (int i = 0; i < size; i += width<V>) {
                store_vec(a + bottom + i, load_vec<V>(out + i));
            }
        } else if (!single_steps<balanced>(a, count, top, bottom, state, d)) {
            return;
        }
        top = bottom - 1;
    }
    if (top >= 1) {
        finish_steps<balanced, V>(a, count, top, state, f);
    } else {
        finish_top(a, state);
    }
}

// Arrays all within total_carry_limit (known to be, or checked here) take
// the steps on the total carry, the others the checked steps.
template <class V>
[[gnu::always_inline]] inline void normalize_long(double* a, int count, const radix_facts& f,
                                                  bool within)
{
    if (within || all_within<V>(a, 0, count - 1, total_carry_limit)) {
        if (digit_mode >= 0) {
            normalize_in_range<carry_rounding::down, V>(a, count, f.radix);
        } else if (f.divisor.radix % 2 != 0) {
            normalize_in_range<carry_rounding::nearest_odd, V>(a, count, f.radix);
        } else {
            normalize_in_range<carry_rounding::nearest_even, V>(a, count, f.radix);
        }
    } else if (digit_mode < 0) {
        normalize_exact<true, V>(a, count, f);
    } else {
        normalize_exact<false, V>(a, count, f);
    }
}

// The blocks, with their buffer on the stack, in functions of their own,
// so that the short arrays' calls do not set up their frame.
[[gnu::noinline]] void long_portable(double* a, int count, const radix_facts& f, bool within)
{
    normalize_long<vec2>(a, count, f, within);
}

[[gnu::target("avx2"), gnu::noinline]] void long_avx2(double* a, int count, const radix_facts& f,
                                                      bool within)
{
    normalize_long<vec4>(a, count, f, within);
}

// normalize_elements_reference's result, with vectors of type V and the
// blocks of long_path; within: the elements are known to be whole and
// within total_carry_limit, a[0] not -0.
template <class V, void (*long_path)(double*, int, const radix_facts&, bool)>
[[gnu::always_inline]] inline void normalize_any(double* a, int count, bool within)
{
    if (count <= 1) {
        return;
    }
    const radix_facts& f = facts_of(element_radix);
    if (!f.exact || (a[0] == 0.0 && std::signbit(a[0]))) {
        double_steps(a, count - 1, a[count - 1], 0);
    } else if (count - 1 >= fft_fast_normalize_least_blocked) {
        long_path(a, count, f, within);
    } else if (digit_mode < 0) {
        finish_steps<true, V>(a, count, count - 1, {0, 0}, f);
    } else {
        finish_steps<false, V>(a, count, count - 1, {0, 0}, f);
    }
}

bool avx2_available()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

[[gnu::target("avx2")]] void normalize_avx2(double* a, int count, bool within)
{
    normalize_any<vec4, long_avx2>(a, count, within);
}

void normalize_on_best_path(double* a, int count, bool within)
{
    if (avx2_available()) {
        normalize_avx2(a, count, within);
    } else {
        normalize_any<vec2, long_portable>(a, count, within);
    }
}

}  // namespace

void fft_fast_normalize_portable(double* a, int count)
{
    normalize_any<vec2, long_portable>(a, count, false);
}

void fft_fast_normalize_avx2(double* a, int count)
{
    normalize_on_best_path(a, count, false);
}

double fft_fast_normalize_quick_limit()
{
    return facts_of(element_radix).quick_limit;
}

void fft_fast_normalize(double* a, int count)
{
    normalize_on_best_path(a, count, false);
}

void fft_fast_normalize_whole_within(double* a, int count)
{
    normalize_on_best_path(a, count, true);
}
