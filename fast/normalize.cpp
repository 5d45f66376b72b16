#include "fast/normalize.hpp"

#include "bignum/long_number.hpp"
#include "fast/dispatch.hpp"
#include "fast/rounding.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/total_carry.hpp"
#include "threads/pool.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

// Every array a run normalizes is whole and below 2^50 in magnitude, a[0]
// never -0: the domain of the step on the total carry (total_carry.hpp),
// which gives normalize_elements_reference's digits from the values alone.
// Everything else (a fraction, a NaN or an infinity, an element past 2^50,
// a[0] = -0, a radix that is not whole or not from 3 to 2^32) goes to
// normalize_elements_reference itself: correct, slower, and never met by
// a run.
//
// Blocks. Long arrays are cut into blocks and a block into chunks of
// consecutive elements. The chunks of a block run side by side, four per
// vector (two in the portable path), each from an assumed carry of 0
// instead of the carry the chunk above hands on, writing their digits into
// a buffer, not into the array. Then the chunks are repaired in order from
// the top: a chunk whose true incoming carry is not 0 is run again from
// its first element with the true carry, alongside a rerun of the assumed
// one, until the two carries agree after some element. From there on both
// runs meet the same elements with the same carry, so they give the same
// digits and the same final carry: the first run's digits are the true
// ones. If the carries never agree, the true run covers the whole chunk.
// Either way the chunk's true final carry is known: the assumed run's, or
// the true run's. The original elements are still in the array for the
// reruns, since the digits went to the buffer, which is copied into the
// array once the block is repaired. With random data two runs from
// different carries mostly agree within two or three elements (their
// difference shrinks by a factor R per element); a long run of carries
// (all elements R - 1, say) makes the repair cover whole chunks, which is
// slower but the same. The elements past the last block, next to a[0], are
// done one by one with the same step.
//
// Short arrays (fewer than fft_fast_normalize_least_blocked elements after
// a[0]) have no blocks: one pass of vector tests checks all their elements
// at once, and the quick steps (the same step in integers, one multiply
// per element in the chain) then run without a check. A short array with
// an element past the quick steps' limit (below 2^50, and never met by a
// run) goes to normalize_elements_reference.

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

// ---------------------------------------------------------------------------
// Vectors: W chunks side by side, W = 4 on the AVX2 and AVX-512 paths (one
// AVX2 instruction per operation), W = 2 on the portable one (SSE2). Values
// of these types never cross a call that is not inlined (the build silences
// GCC's note about the calling convention, -Wno-psabi, for this file).

using simd::broadcast;
using simd::load_vec;
using simd::mask_of;
using simd::store_vec;
using simd::transpose;
using simd::vec4;
using vec2 = double __attribute__((vector_size(16)));

template <class V>
constexpr int chunk_lanes = simd::lanes_of<V>;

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
    const vec2 t0 = __builtin_shufflevector(r[0], r[1], 0, 2);
    r[1] = __builtin_shufflevector(r[0], r[1], 1, 3);
    r[0] = t0;
}

// Whether a[first .. last] (first <= last) are all whole numbers of
// magnitude at most limit (at most 2^52): |x| rounded to a whole number
// through 2^52 (exact for |x| <= 2^52) is |x| itself. A vector at a time,
// the last one overlapping the one before if need be. NaN fails.
template <class V>
[[gnu::always_inline]] inline bool all_within(const double* a, int first, int last, double limit)
{
    constexpr int w = chunk_lanes<V>;
    if (last - first + 1 < w) {
        bool ok = true;
        for (int i = first; i <= last; ++i) {
            const double m = std::fabs(a[i]);
            ok = ok && m <= limit && (m + pow2_52) - pow2_52 == m;
        }
        return ok;
    }
    const V most = broadcast<V>(limit);
    const V big = broadcast<V>(pow2_52);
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

// ---------------------------------------------------------------------------
// Short arrays: the quick steps, in integers, one addition and one
// multiply per element in the chain.
//
// As total_carry.hpp explains, the reference's digit at i is what u_i
// (a[i] plus the total carry C_(i+1) from below) leaves when divided by R
// with the quotient C_i rounded down (standard form) or to the nearest,
// halves toward zero (balanced form), and a[0] ends as a[0] + C_1.
// The division: with y = u_i + b + K R, b = 0 (standard form) or
// floor(R/2) (balanced: halves go up) and K R at least every |u_i|, y is
// at least 0 and floor(y / R) = C_i + K. For 0 <= y < 2^64 / R it is the
// high half of y M with M = floor(2^64 / R) + 1 (M R = 2^64 + e,
// 0 < e <= R, and y M / 2^64 = y/R + y e / (R 2^64) is above y/R by less
// than 1/R), and the remainder y - (C_i + K) R is the digit plus b. In
// the balanced form with an even R that remainder 0 means u_i - R/2 is a
// multiple of R: a half, which goes down instead if u_i > 0 (rare:
// a branch, not in the chain). The chain is then
// y_(i-1) = (a[i-1] + b + K R - K) + (C_i + K).
//
// The bounds (make_facts): elements 0 .. count - 1 whole and at most L in
// magnitude, so that with Q = floor(L / (R - 1)) + 2 every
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

radix_facts make_facts(double radix)
{
    radix_facts f;
    f.radix = radix;
    f.total_carry = total_carry_radix(radix);
    if (!f.total_carry) {
        return f;
    }
    const auto whole = static_cast<std::uint64_t>(radix);
    f.odd = whole % 2 != 0;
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

// The facts of the radix met last, one per thread: the radix changes at
// most a few times in a run, and the divisions that make them are slow
// next to the normalization of a few elements.
thread_local radix_facts known_facts;

[[gnu::always_inline]] inline const radix_facts& facts_of(double radix)
{
    if (radix != known_facts.radix) {
        known_facts = make_facts(radix);
    }
    return known_facts;
}

// Steps count - 1 .. 1 and a[0] on elements that are all whole and at most
// quick_limit in magnitude.
template <carry_rounding mode>
[[gnu::always_inline]] inline void quick_steps(double* a, int count, const radix_facts& f)
{
    const auto radix = static_cast<std::int64_t>(f.radix);
    const std::uint64_t magic = f.quick_magic;
    const std::int64_t k = f.quick_offset;
    const std::int64_t b = mode == carry_rounding::down ? 0 : radix / 2;
    const std::int64_t offset = b + k * radix - k;
    const std::int64_t positive = b + k * radix;  // y above it: u_i > 0
    std::int64_t high = k;                          // C + K, C = 0 below the array
    for (int i = count - 1; i >= 1; --i) {
        const std::int64_t y = (static_cast<std::int64_t>(a[i]) + offset) + high;
        high = static_cast<std::int64_t>(
            (static_cast<unsigned_128>(static_cast<std::uint64_t>(y)) * magic) >> 64);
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
// Long arrays: the blocks.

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
// lane) and returns their outputs; each group's carries are the step's.
template <class V, class Step>
[[gnu::always_inline]] inline void chunk_runs(const double* a, int top, int length, double* out,
                                              Step& step)
{
    constexpr int w = chunk_lanes<V>;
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

// The step on the total carry for chunk_runs, each group of chunks with
// its carries.
template <carry_rounding mode, class V>
struct assumed_carry_step {
    static constexpr int groups = chunks / chunk_lanes<V>;
    const total_carry_constants<V>& c;
    V carry[groups];
    [[gnu::always_inline]] V operator()(int g, V x)
    {
        return total_carry_step<mode>(x, carry[g], c);
    }
};

// The assumed runs of one block (chunk_runs) with carry 0 at each chunk's
// top; end receives the chunks' final carries.
template <carry_rounding mode, class V>
[[gnu::always_inline]] inline void assumed_carry_runs(const double* a, int top, int length,
                                                      double* out, double* end,
                                                      const total_carry_constants<V>& c)
{
    constexpr int w = chunk_lanes<V>;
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

// The repair of the positions high down to low, which a run from carry 0
// left as digits in dst[i - low] with the carry assumed_out below them,
// given the true carry into high (see the top): the true carry below them.
template <carry_rounding mode>
[[gnu::always_inline]] inline double repair_run(const double* a, int high, int low, double* dst,
                                                double carry, double assumed_out,
                                                const total_carry_constants<double>& c)
{
    if (carry == 0.0) {
        return assumed_out;
    }
    double assumed = 0.0;
    for (int i = high; i >= low; --i) {
        dst[i - low] = total_carry_step<mode>(a[i], carry, c);
        total_carry_step<mode>(a[i], assumed, c);
        if (carry == assumed) {
            return assumed_out;
        }
    }
    return carry;
}

// The repair of one block's chunks given the true carry at its top,
// updated to the true carry below it.
template <carry_rounding mode>
[[gnu::always_inline]] inline void repair_carries(const double* a, int top, int length,
                                                  double* out, const double* end, double& carry,
                                                  const total_carry_constants<double>& c)
{
    const int bottom = top - chunks * length + 1;
    for (int j = 0; j < chunks; ++j) {
        const int first = top - j * length;
        const int last = first - length + 1;
        carry = repair_run<mode>(a, first, last, out + (last - bottom), carry, end[j], c);
    }
}

// The positions low .. high of a long array in the domain, from high down
// with the total carry `carry` into a[high]: full blocks from high, one
// shorter block, the rest one by one. The digit of position i goes to
// dst[i - low] (dst = a + low: in place); a block's elements are read
// before its digits are written. Returns the carry out of position low.
template <carry_rounding mode, class V>
[[gnu::always_inline]] inline double normalize_range(const double* a, int low, int high,
                                                     double* dst, double carry, double radix)
{
    const total_carry_constants<V> c = make_total_carry_constants<V>(radix, mode, broadcast<V>);
    const total_carry_constants<double> one =
        make_total_carry_constants<double>(radix, mode, [](double v) { return v; });
    alignas(32) double out[block_capacity];
    double end[chunks];
    int top = high;  // positions low .. top are left
    for (int length = block_length(top - low + 1); length > 0; length = block_length(top - low + 1)) {
        const int size = chunks * length;
        const int bottom = top - size + 1;
        assumed_carry_runs<mode>(a, top, length, out, end, c);
        repair_carries<mode>(a, top, length, out, end, carry, one);
        for (int i = 0; i < size; i += chunk_lanes<V>) {
            store_vec(dst + (bottom - low) + i, load_vec<V>(out + i));
        }
        top = bottom - 1;
    }
    for (int i = top; i >= low; --i) {
        dst[i - low] = total_carry_step<mode>(a[i], carry, one);
    }
    return carry;
}

// ---------------------------------------------------------------------------
// The choice of path.

// How the total carry rounds in the form digit_mode selects now.
carry_rounding rounding_now(const radix_facts& f)
{
    if (digit_mode >= 0) {
        return carry_rounding::down;
    }
    return f.odd ? carry_rounding::nearest_odd : carry_rounding::nearest_even;
}

// normalize_range from the carry `carry` into a[high], in the form
// digit_mode selects now; the blocks' buffer on the stack, in functions of
// their own, so that the short arrays' calls do not set up their frame.
template <class V>
[[gnu::always_inline]] inline double range_in_form(const double* a, int low, int high,
                                                   double* dst, double carry, const radix_facts& f)
{
    switch (rounding_now(f)) {
    case carry_rounding::down:
        return normalize_range<carry_rounding::down, V>(a, low, high, dst, carry, f.radix);
    case carry_rounding::nearest_odd:
        return normalize_range<carry_rounding::nearest_odd, V>(a, low, high, dst, carry, f.radix);
    case carry_rounding::nearest_even:
        break;
    }
    return normalize_range<carry_rounding::nearest_even, V>(a, low, high, dst, carry, f.radix);
}

[[gnu::noinline]] double range_portable(const double* a, int low, int high, double* dst,
                                        double carry, const radix_facts& f)
{
    return range_in_form<vec2>(a, low, high, dst, carry, f);
}

[[gnu::target("avx2"), gnu::noinline]] double range_avx2(const double* a, int low, int high,
                                                         double* dst, double carry,
                                                         const radix_facts& f)
{
    return range_in_form<vec4>(a, low, high, dst, carry, f);
}

using range_path = double (*)(const double*, int, int, double*, double, const radix_facts&);

// ---------------------------------------------------------------------------
// Long arrays shared among threads. Part k takes the k-th stretch of the
// positions 1 .. count - 1 (part 0 the first ones, next to a[0]; the last
// part the last ones, where the carries start), the share for_shares
// (threads/pool.hpp) gives it of the same elements, so that the digits are
// in the cache of the thread that takes them next. Each part normalizes
// its stretch in place, as one thread would, from the true carry into its
// top. That carry is the one out of the stretch above,
// and it is known from a few of that stretch's lowest elements alone: the
// step on the total carry never lowers its carry out when its carry in
// rises, so runs from the least and the greatest carry there can be
// (-carry_bound and carry_bound) hold the true run between them, and once
// they agree the true one agrees with both. Runs from different carries
// mostly agree within a few elements (their difference shrinks by a factor
// R per element); only a run of carries through all of the lead-in (digits
// R - 1 one after another, say) keeps them apart, and then the whole array
// is normalized by one thread. Every part reads its lead-in before any
// part writes, so the digits are those of one thread.

// The elements above a stretch that settle its carry in.
constexpr int lead_in = 256;

// Every total carry in the domain is at most this in magnitude
// (total_carry.hpp).
constexpr double carry_bound = 562949953421315.0;  // 2^49 + 3

struct stretch {
    int low;
    int high;
};

stretch stretch_of(int part, int parts, int count)
{
    const int positions = count - 1;
    return {1 + share_start(part, parts, positions), share_start(part + 1, parts, positions)};
}

// The true total carry into a[high] (from positions high + 1 .. count - 1
// of an array in the domain) in carry, found from at most lead_in of them:
// false if that many do not settle it.
template <carry_rounding mode>
bool carry_into(const double* a, int high, int count, double radix, double& carry)
{
    const total_carry_constants<double> c =
        make_total_carry_constants<double>(radix, mode, [](double v) { return v; });
    const int top = count - 1;
    const bool from_top = top - high <= lead_in;
    double least = from_top ? 0.0 : -carry_bound;
    double most = from_top ? 0.0 : carry_bound;
    for (int i = from_top ? top : high + lead_in; i > high; --i) {
        // Once the two runs agree they stay together; until then each takes
        // its own step (the least one may step onto the greatest one's
        // carry before that takes its step: that settles nothing).
        const bool apart = least != most;
        total_carry_step<mode>(a[i], least, c);
        if (apart) {
            total_carry_step<mode>(a[i], most, c);
        } else {
            most = least;
        }
    }
    carry = least;
    return least == most;
}

bool carry_into_in_form(const double* a, int high, int count, const radix_facts& f, double& carry)
{
    switch (rounding_now(f)) {
    case carry_rounding::down:
        return carry_into<carry_rounding::down>(a, high, count, f.radix, carry);
    case carry_rounding::nearest_odd:
        return carry_into<carry_rounding::nearest_odd>(a, high, count, f.radix, carry);
    case carry_rounding::nearest_even:
        break;
    }
    return carry_into<carry_rounding::nearest_even>(a, high, count, f.radix, carry);
}

// Whether a[first .. last] are all in the total carry's domain.
using domain_check = bool (*)(const double*, int, int);

[[gnu::noinline]] bool in_domain_portable(const double* a, int first, int last)
{
    return all_within<vec2>(a, first, last, total_carry_limit);
}

[[gnu::target("avx2"), gnu::noinline]] bool in_domain_avx2(const double* a, int first, int last)
{
    return all_within<vec4>(a, first, last, total_carry_limit);
}

// check: nullptr where the elements are known to be in the domain; else
// each part checks its stretch (part 0 a[0] too), and if any element
// is outside, part 0 hands the whole array to the reference.
void normalize_in_parts(double* a, int count, const radix_facts& f, range_path path,
                        domain_check check)
{
    double carry_in[max_threads] = {};
    bool outside[max_threads] = {};
    bool unsettled[max_threads] = {};
    run_split([&](int part, int parts) {
        const stretch own = stretch_of(part, parts, count);
        outside[part] = check != nullptr && !check(a, part == 0 ? 0 : own.low, own.high);
        unsettled[part] = !carry_into_in_form(a, own.high, count, f, carry_in[part]);
        parts_meet();
        bool any_outside = false;
        bool any_unsettled = false;
        for (int k = 0; k < parts; ++k) {
            any_outside = any_outside || outside[k];
            any_unsettled = any_unsettled || unsettled[k];
        }
        if (any_outside || any_unsettled) {
            if (part == 0 && any_outside) {
                normalize_elements_reference(a, count);
            } else if (part == 0) {
                a[0] = a[0] + path(a, 1, count - 1, a + 1, 0.0, f);
            }
            return;
        }
        const double carry = path(a, own.low, own.high, a + own.low, carry_in[part], f);
        if (part == 0) {
            a[0] = a[0] + carry;
        }
    });
}

// Whether a long normalization runs in parts: long enough, and the threads
// free.
bool in_parts(int count)
{
    return count - 1 >= split_from && !inside_split() && thread_count() > 1;
}

// normalize_elements_reference's result, the checks with vectors of type
// V, the blocks of range; within: the elements are known to be whole
// and within total_carry_limit, a[0] not -0. Long arrays in the domain
// take the blocks, short ones within the quick steps' limit the quick
// steps; everything else goes to the reference.
template <class V, range_path range, domain_check in_domain>
[[gnu::always_inline]] inline void normalize_on_path(double* a, int count, bool within)
{
    if (count <= 1) {
        return;
    }
    const radix_facts& f = facts_of(element_radix);
    if (!f.total_carry || (a[0] == 0.0 && std::signbit(a[0]))) {
        normalize_elements_reference(a, count);
    } else if (count - 1 >= fft_fast_normalize_least_blocked) {
        if (in_parts(count)) {
            normalize_in_parts(a, count, f, range, within ? nullptr : in_domain);
        } else if (!within && !all_within<V>(a, 0, count - 1, total_carry_limit)) {
            normalize_elements_reference(a, count);
        } else {
            a[0] = a[0] + range(a, 1, count - 1, a + 1, 0.0, f);
        }
    } else if (all_within<V>(a, 0, count - 1, f.quick_limit)) {
        switch (rounding_now(f)) {
        case carry_rounding::down: quick_steps<carry_rounding::down>(a, count, f); break;
        case carry_rounding::nearest_odd:
            quick_steps<carry_rounding::nearest_odd>(a, count, f);
            break;
        case carry_rounding::nearest_even:
            quick_steps<carry_rounding::nearest_even>(a, count, f);
            break;
        }
    } else {
        normalize_elements_reference(a, count);
    }
}

[[gnu::target("avx2")]] void normalize_on_avx2(double* a, int count, bool within)
{
    normalize_on_path<vec4, range_avx2, in_domain_avx2>(a, count, within);
}

// The path simd_path_in_use() names. The AVX-512 path runs the AVX2 kernel
// (four lanes, AVX2 encoding): the chunks fill four-lane vectors, and the
// AVX-512 encoding of the same code has not been measured against it.
void normalize_on_path_in_use(double* a, int count, bool within)
{
    if (simd_path_in_use() == simd_path::portable) {
        normalize_on_path<vec2, range_portable, in_domain_portable>(a, count,
                                                                                      within);
    } else {
        normalize_on_avx2(a, count, within);
    }
}

}  // namespace

double fft_fast_normalize_quick_limit()
{
    return facts_of(element_radix).quick_limit;
}

void fft_fast_normalize(double* a, int count)
{
    normalize_on_path_in_use(a, count, false);
}

void fft_fast_normalize_whole_within(double* a, int count)
{
    normalize_on_path_in_use(a, count, true);
}
