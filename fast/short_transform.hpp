// The transforms below the tiled lengths (2 to 2^10 entries): two passes
// at a time over the whole array, the four entries of two passes'
// butterflies held in registers, the passes writing into alternating
// buffers instead of copying back; four lanes at a time where the length
// allows. And the end of such a product: scaling, inverse weights and the
// rounding into out.
#pragma once

#include "bignum/long_number.hpp"
#include "fast/butterfly.hpp"
#include "fast/pass_pairs.hpp"
#include "fast/readers.hpp"
#include "fast/rounding.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/tables.hpp"

#include <bit>
#include <cmath>

namespace fast {

using simd::lanes;
using simd::transpose;
using simd::vec;

// One pass (t = 0, b = 1, a = n/2): only for an odd number of passes. Its
// single twiddle is entry 0 of the one-group table.
template <bool Inverse, class Load>
[[gnu::always_inline]] inline void sweep_one(int n, const Load& load, split dst)
{
    const int a = n / 2;
    const double wr = twiddle_re[1];
    const double wi = twiddle_sine<Inverse>(twiddle_im[1]);
    double* __restrict dr = dst.re;
    double* __restrict di = dst.im;
    if (a < lanes) {
        for (int j = 0; j < a; ++j) {
            double xr, xi, yr, yi;
            load(j, xr, xi);
            load(j + a, yr, yi);
            butterfly(xr, xi, yr, yi, wr, wi, dr[j], di[j], dr[j + a], di[j + a]);
        }
        return;
    }
    const vec vwr = broadcast(wr);
    const vec vwi = broadcast(wi);
    for (int j = 0; j < a; j += lanes) {
        vec xr, xi, yr, yi, lr, li, hr, hi;
        load.get(j, xr, xi);
        load.get(j + a, yr, yi);
        butterfly(xr, xi, yr, yi, vwr, vwi, lr, li, hr, hi);
        store_vec(dr + j, lr);
        store_vec(di + j, li);
        store_vec(dr + j + a, hr);
        store_vec(di + j + a, hi);
    }
}

// Passes t and t + 1 over the whole array.
template <bool Inverse, class Load>
[[gnu::always_inline]] inline void sweep_two(int n, int t, const Load& load, split dst)
{
    const int a = n >> (t + 1);
    const int b = 1 << t;
    const int q = a / 2;
    const int quarter = n / 4;
    const double* w0_re = twiddle_re + b;
    const double* w0_im = twiddle_im + b;
    const double* w1_re = twiddle_re + 2 * b;
    const double* w1_im = twiddle_im + 2 * b;
    double* __restrict dr = dst.re;
    double* __restrict di = dst.im;

    if (q == 1 && b < lanes) {
        // Lengths 4 and 8: too short for vectors.
        for (int i = 0; i < b; ++i) {
            double x[4][2];
            for (int e = 0; e < 4; ++e) {
                load(4 * i + e, x[e][0], x[e][1]);
            }
            double yr[4], yi[4];
            radix4(x[0][0], x[0][1], x[1][0], x[1][1], x[2][0], x[2][1], x[3][0], x[3][1], w0_re[i],
                   twiddle_sine<Inverse>(w0_im[i]), w1_re[i], twiddle_sine<Inverse>(w1_im[i]),
                   w1_re[i + b], twiddle_sine<Inverse>(w1_im[i + b]), yr, yi);
            for (int f = 0; f < 4; ++f) {
                dr[i + f * quarter] = yr[f];
                di[i + f * quarter] = yi[f];
            }
        }
        return;
    }

    if (q == 1) {
        // The last two passes: block i reads the four entries 4i .. 4i + 3;
        // four blocks side by side, one per lane, after a transpose.
        for (int i = 0; i < b; i += lanes) {
            vec xr[4], xi[4];
            for (int k = 0; k < 4; ++k) {
                load.get(4 * (i + k), xr[k], xi[k]);
            }
            transpose(xr);
            transpose(xi);
            vec yr[4], yi[4];
            radix4(xr[0], xi[0], xr[1], xi[1], xr[2], xi[2], xr[3], xi[3], load_vec(w0_re + i),
                   twiddle_sine<Inverse>(load_vec(w0_im + i)), load_vec(w1_re + i),
                   twiddle_sine<Inverse>(load_vec(w1_im + i)), load_vec(w1_re + i + b),
                   twiddle_sine<Inverse>(load_vec(w1_im + i + b)), yr, yi);
            for (int f = 0; f < 4; ++f) {
                store_vec(dr + i + f * quarter, yr[f]);
                store_vec(di + i + f * quarter, yi[f]);
            }
        }
        return;
    }

    // q >= 4: four consecutive j side by side, one per lane.
    for (int i = 0; i < b; ++i) {
        const vec w0r = broadcast(w0_re[i]);
        const vec w0i = broadcast(twiddle_sine<Inverse>(w0_im[i]));
        const vec w1r = broadcast(w1_re[i]);
        const vec w1i = broadcast(twiddle_sine<Inverse>(w1_im[i]));
        const vec w2r = broadcast(w1_re[i + b]);
        const vec w2i = broadcast(twiddle_sine<Inverse>(w1_im[i + b]));
        const int in = 2 * a * i;
        const int o = q * i;
        for (int j = 0; j < q; j += lanes) {
            vec x00r, x00i, x01r, x01i, x10r, x10i, x11r, x11i;
            load.get(in + j, x00r, x00i);
            load.get(in + q + j, x01r, x01i);
            load.get(in + a + j, x10r, x10i);
            load.get(in + a + q + j, x11r, x11i);
            vec yr[4], yi[4];
            radix4(x00r, x00i, x01r, x01i, x10r, x10i, x11r, x11i, w0r, w0i, w1r, w1i, w2r, w2i,
                   yr, yi);
            for (int f = 0; f < 4; ++f) {
                store_vec(dr + o + j + f * quarter, yr[f]);
                store_vec(di + o + j + f * quarter, yi[f]);
            }
        }
    }
}

// A whole transform of length n, one sweep per step of its pass plan
// (pass_pairs.hpp): the first sweep reads through first_load, the last one
// writes into final_buffer; spare takes every other intermediate result.
template <bool Inverse, class Load>
[[gnu::always_inline]] inline void transform(int n, const Load& first_load, split final_buffer,
                                             split spare)
{
    const pass_pairs plan = pass_pairs_of(n);
    auto destination = [&](int s) { return plan.into_final(s) ? final_buffer : spare; };
    split src = destination(0);
    if (plan.single_first) {
        sweep_one<Inverse>(n, first_load, src);
    } else {
        sweep_two<Inverse>(n, 0, first_load, src);
    }
    for (int s = 1; s < plan.steps; ++s) {
        const split dst = destination(s);
        sweep_two<Inverse>(n, plan.first_pass(s), load_split{src.re, src.im}, dst);
        src = dst;
    }
}

// The rounding of a short product: every output of v through the rounding
// store, four at a time.
struct short_rounding_pass {
    int n;
    split v;
    template <class Store>
    [[gnu::always_inline]] Store operator()(const Store& store) const
    {
        for (int j = 0; j < n; j += lanes) {
            store.put(j, load_vec(v.re + j), load_vec(v.im + j));
        }
        return store;
    }
};

// The end of a short product: scaling, inverse weights and the rounding into
// out. Below four entries (n = 2), entry by entry with std::floor.
[[gnu::always_inline]] inline rounded_product finish(int n, split v, double* __restrict out)
{
    const complex_table w = weights_of(n);
    if (n < lanes) {
        const double scale = 1.0 / n;
        double error = 0.0;
        bool within = true;
        for (int j = 0; j < n; ++j) {
            double vr, vi;
            weigh(w.re[j], -w.im[j], v.re[j] * scale, v.im[j] * scale, vr, vi);
            const double re = std::floor(vr + 0.5);
            const double im = std::floor(vi + 0.5);
            const double d1 = std::fabs(re - vr);
            const double d2 = std::fabs(im - vi);
            out[j] = im;
            out[n + j] = re;
            error = max2(error, d1 < d2 ? d2 : d1);
            // The quick rounding's range, so that the outputs hand on the
            // same promise as the vector rounding's.
            within = within && std::fabs(vr + 0.5) < total_carry_limit &&
                     std::fabs(vi + 0.5) < total_carry_limit;
        }
        return {error, within};
    }
    return round_product<vec>(n, contiguous_weight_reader{w}, out, short_rounding_pass{n, v}, tile_share{});
}

}  // namespace fast
