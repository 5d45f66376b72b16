// What the sweeps of a transform read and write, entry by entry or L
// lanes at a time (get(p, ...) and put(p, ...) move the entries p ..
// p + L - 1, L the lanes of the vector type): the weighted real operand of
// a forward transform, the pointwise product of two transforms, a complex
// array held as two halves; the weights in their two layouts; and the
// plain store of a sweep's results. Each also fetches ahead the lines it
// will need.
#pragma once

#include "fast/butterfly.hpp"
#include "fast/product_parts.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/tables.hpp"

namespace fast {

using simd::broadcast;
using simd::fetch_ahead;
using simd::lanes_of;
using simd::load_vec;
using simd::odd_lanes;
using simd::store_vec;

// The weights of half the longest length, entries p .. p + L - 1 (p a
// multiple of L, the lanes of V): the odd entries of the longest length's
// 2p .. 2p + 2L - 1.
struct odd_weights {
    template <class V>
    [[gnu::always_inline]] void get(int p, V& c, V& s) const
    {
        constexpr int L = lanes_of<V>;
        const double* cw = long_weight_re + 2 * p;
        const double* sw = long_weight_im + 2 * p;
        c = odd_lanes(load_vec<V>(cw), load_vec<V>(cw + L));
        s = odd_lanes(load_vec<V>(sw), load_vec<V>(sw + L));
    }
    [[gnu::always_inline]] void prefetch(int p) const
    {
        fetch_ahead(long_weight_re + 2 * p);
        fetch_ahead(long_weight_im + 2 * p);
        fetch_ahead(long_weight_re + 2 * p + 8);
        fetch_ahead(long_weight_im + 2 * p + 8);
    }
};

// The weights of a length whose weights lie in order (weights_of).
struct contiguous_weight_reader {
    complex_table w;
    template <class V>
    [[gnu::always_inline]] void get(int p, V& c, V& s) const
    {
        c = load_vec<V>(w.re + p);
        s = load_vec<V>(w.im + p);
    }
    [[gnu::always_inline]] void prefetch(int p) const
    {
        fetch_ahead(w.re + p);
        fetch_ahead(w.im + p);
    }
};

// Sources of the first sweep of a transform, and of the others: entry p,
// or the L entries p .. p + L - 1 (get).

// Entry p of a real operand, weighted: (a[p], 0) times (c, s) as the
// reference's weighting loop forms it.
template <class Weights>
struct load_weighted_real {
    const double* a;
    Weights weights;
    template <class V>
    [[gnu::always_inline]] void get(int p, V& re, V& im) const
    {
        const V xr = load_vec<V>(a + p);
        const V xi = broadcast<V>(0.0);
        V wc, ws;
        weights.get(p, wc, ws);
        weigh(wc, ws, xr, xi, re, im);
    }
    [[gnu::always_inline]] void prefetch(int p) const
    {
        fetch_ahead(a + p);
        weights.prefetch(p);
    }
};

// The same for the short transforms, with scalar access as well.
struct load_weighted_real_short {
    const double* a;
    const double* c;
    const double* s;
    [[gnu::always_inline]] void operator()(int p, double& re, double& im) const
    {
        const double xr = a[p];
        const double xi = 0.0;
        weigh(c[p], s[p], xr, xi, re, im);
    }
    [[gnu::always_inline]] void get(int p, simd::vec4& re, simd::vec4& im) const
    {
        const simd::vec4 xr = load_vec(a + p);
        const simd::vec4 xi = broadcast(0.0);
        weigh(load_vec(c + p), load_vec(s + p), xr, xi, re, im);
    }
};

// Entry p of the pointwise product of two transforms, x from the first
// operand and y from the second, in the reference's order.
struct load_product {
    const double* xr;
    const double* xi;
    const double* yr;
    const double* yi;
    [[gnu::always_inline]] void operator()(int p, double& re, double& im) const
    {
        pointwise_product(yr[p], yi[p], xr[p], xi[p], re, im);
    }
    template <class V>
    [[gnu::always_inline]] void get(int p, V& re, V& im) const
    {
        pointwise_product(load_vec<V>(yr + p), load_vec<V>(yi + p), load_vec<V>(xr + p),
                          load_vec<V>(xi + p), re, im);
    }
    [[gnu::always_inline]] void prefetch(int p) const
    {
        fetch_ahead(xr + p);
        fetch_ahead(xi + p);
        fetch_ahead(yr + p);
        fetch_ahead(yi + p);
    }
};

struct load_split {
    const double* re;
    const double* im;
    [[gnu::always_inline]] void operator()(int p, double& r, double& i) const
    {
        r = re[p];
        i = im[p];
    }
    template <class V>
    [[gnu::always_inline]] void get(int p, V& r, V& i) const
    {
        r = load_vec<V>(re + p);
        i = load_vec<V>(im + p);
    }
    [[gnu::always_inline]] void prefetch(int p) const
    {
        fetch_ahead(re + p);
        fetch_ahead(im + p);
    }
};

// Destinations of the last sweep: L entries at p .. p + L - 1 (put).
// (Non-temporal stores, which skip reading the lines before writing them,
// made products of 2^13 to 2^18 elements 10 to 30 % slower: the next sweep
// then reads the transform from memory instead of the last-level cache.)
struct store_split {
    split dst;
    template <class Vt>
    [[gnu::always_inline]] void put(int p, Vt re, Vt im) const
    {
        store_vec(dst.re + p, re);
        store_vec(dst.im + p, im);
    }
    // Fetches ahead the lines put(p .. p + 7) writes, into the
    // second-level cache (see store_rounded, rounding.hpp).
    [[gnu::always_inline]] void prefetch(int p) const
    {
        fetch_ahead(dst.re + p);
        fetch_ahead(dst.im + p);
    }
};

}  // namespace fast
