// The rounding at the end of a product: floor(v + 0.5) lane by lane with
// the quick floor and the mask of lanes outside its range (the constants it
// rests on: exact_limits.hpp), the rounding store, and the rounding of a
// whole product.
#pragma once

#include "bignum/long_number.hpp"
#include "fast/butterfly.hpp"
#include "fast/exact_limits.hpp"
#include "fast/product_parts.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/tile_share.hpp"

#include <bit>
#include <cmath>

namespace fast {

using simd::abs_lanes;
using simd::any_lane;
using simd::broadcast;
using simd::fetch_ahead;
using simd::lanes_of;
using simd::mask_of;
using simd::store_vec;

// L outputs rounded: the whole numbers of the real and the imaginary parts,
// and the deviation of each lane from them.
template <class V>
struct rounded_lanes {
    V re;
    V im;
    V deviation;
};

// floor(f) lane by lane (floor_lanes), and the literal rounding of L
// outputs v (round_lanes): floor(v + 0.5) lane by lane, and the deviation
// of each from its rounded value, the larger of the real and the imaginary
// part's (d1 < d2 ? d2 : d1, as the scalar code picks it). The quick floor
// is exact by whole_rounder, and floor(f) is the rounded t, or t - 1 where
// t > f. f = v + 0.5 is never -0 (a sum with 0.5 is -0
// only if both terms are), so no zero differs in sign from std::floor's.
// Lanes from 2^50 on (the quick floor would do up to 2^51, but outputs
// below 2^50 let the normalization skip its check: rounded_product in
// product_parts.hpp), infinite or NaN (none in an exact product) are
// marked in *outside: their caller then rounds everything again with
// Exact, std::floor lane by lane.
// The test is done on the bits: for a double x >= 0, NaN and infinity
// included, the bits read as an integer grow with x, so |f| >= 2^50 or NaN
// exactly where bits(2^50) - 1 - bits(|f|) is negative, and the lanes of
// *outside collect those differences with a bitwise or, negative where a
// lane met one. (With a comparison, GCC 12 builds the eight-lane mask one
// lane at a time.)
template <bool Exact, class V>
[[gnu::always_inline]] inline V floor_lanes(V f, mask_of<V>& outside)
{
    if constexpr (Exact) {
        V r = f;
        for (int k = 0; k < lanes_of<V>; ++k) {
            r[k] = std::floor(f[k]);
        }
        return r;
    } else {
        // bits(2^50) - 1
        constexpr long long below_limit = std::bit_cast<long long>(total_carry_limit) - 1;
        using M = mask_of<V>;
        outside |= (M{} + below_limit) - std::bit_cast<M>(abs_lanes(f));
        const V t = (f + broadcast<V>(whole_rounder)) - broadcast<V>(whole_rounder);
        return t > f ? t - broadcast<V>(1.0) : t;
    }
}

template <bool Exact, class V>
[[gnu::always_inline]] inline rounded_lanes<V> round_lanes(V vr, V vi, mask_of<V>& outside)
{
    const V re = floor_lanes<Exact>(vr + broadcast<V>(0.5), outside);
    const V im = floor_lanes<Exact>(vi + broadcast<V>(0.5), outside);
    const V d1 = abs_lanes(re - vr);
    const V d2 = abs_lanes(im - vi);
    return {re, im, d1 < d2 ? d2 : d1};
}

// The end of a product, L outputs at a time (put): scaling by 1/n (equal to
// the reference's division for a power of two), the inverse weights
// (Weights: a weight reader, readers.hpp), the rounding into out (the
// imaginary part to out[p], the real one to out[n + p]) and the largest
// deviation, kept lane by lane in error (the maximum of non-negative
// numbers does not depend on the order they are met in), with the lanes
// too large for the quick rounding marked in outside. The two are members,
// not pointers into the caller: stores into out could change what a
// pointer reaches, so each step would reload and store them; a sweep
// returns its copy of the store with both.
template <bool Exact, class Weights, class Vt>
struct store_rounded {
    double* out;
    int n;
    double scale;
    Weights weights;
    mutable Vt error;
    mutable mask_of<Vt> outside;
    [[gnu::always_inline]] void put(int p, Vt re, Vt im) const
    {
        const Vt vscale = broadcast<Vt>(scale);
        const Vt xr = re * vscale;
        const Vt xi = im * vscale;
        Vt wc, ws;
        weights.get(p, wc, ws);
        Vt vr, vi;
        weigh(wc, -ws, xr, xi, vr, vi);
        const rounded_lanes<Vt> r = round_lanes<Exact>(vr, vi, outside);
        store_vec(out + p, r.im);
        store_vec(out + n + p, r.re);
        error = error < r.deviation ? r.deviation : error;
    }
    // Fetches ahead what put(p .. p + 7) reads and the lines it writes,
    // into the second-level cache only: a tile's rows lie a power of two
    // apart, on the same sets of the first-level cache, which has too few
    // ways for them. A store to a line not in the caches waits for the
    // line; the lane tiles' rows are scattered over the whole output, and
    // fetching their lines a tile ahead took about a sixth off the end of
    // a 2^19 product's inverse transform on an Intel Xeon.
    [[gnu::always_inline]] void prefetch(int p) const
    {
        weights.prefetch(p);
        fetch_ahead(out + p);
        fetch_ahead(out + n + p);
    }
    // The largest deviation of all lanes.
    [[gnu::always_inline]] double largest_error() const
    {
        double largest = 0.0;
        for (int k = 0; k < lanes_of<Vt>; ++k) {
            largest = max2(largest, error[k]);
        }
        return largest;
    }
};

// The rounding of a whole product: pass(store) puts every output through
// the store and returns it; it runs once with the quick rounding and, where
// an output was too large for it, again with std::floor (pass must leave
// what it reads as it was).
// In a split, each part rounds its share of the outputs, and the parts'
// errors and marks are gathered, so that all of them round again or none.
template <class Vt, class Weights, class Pass>
[[gnu::always_inline]] inline rounded_product round_product(int n, const Weights& weights,
                                                            double* out, const Pass& pass,
                                                            tile_share share)
{
    const store_rounded<false, Weights, Vt> quick =
        pass(store_rounded<false, Weights, Vt>{out, n, 1.0 / n, weights, broadcast<Vt>(0.0), {}});
    const rounding_share all =
        gather_rounding(share, 0, {quick.largest_error(), any_lane(quick.outside)});
    if (!all.outside) [[likely]] {
        return {all.error, true};
    }
    const store_rounded<true, Weights, Vt> exact =
        pass(store_rounded<true, Weights, Vt>{out, n, 1.0 / n, weights, broadcast<Vt>(0.0), {}});
    return {gather_rounding(share, 1, {exact.largest_error(), false}).error, false};
}

}  // namespace fast
