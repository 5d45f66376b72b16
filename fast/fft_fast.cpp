#include "fast/fft_fast.hpp"

#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "fast/butterfly.hpp"
#include "fast/normalize.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/total_carry.hpp"
#include "reference/fft_product.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

// The reference transform, pass by pass (fft_transform.cpp): a length
// n = 2^m transform runs passes t = 0 .. m - 1 with a = n/2^(t+1) and
// b = 2^t. Butterfly (i, j), i < b, j < a, takes its lower member from entry
// 2a*i + j and its upper member from entry 2a*i + j + a, multiplies the
// lower one by the twiddle of group i and writes the difference to entry
// a*i + j and the sum to entry a*i + j + n/2. Written in bits, the input
// index of pass t is (i: t bits, s: 1 bit, j: m - t - 1 bits) and the output
// index is (s, i, j): each pass moves its bit s to the top, and the next
// pass's group index is (s, i).
//
// Short transforms (below blocked_from) do two passes at a time over the
// whole array, the four entries of two passes' butterflies held in
// registers. Long ones are cut into tiles that fit in the first-level cache,
// q passes at a time: over passes p .. p + q - 1 the index reads
// (I: p bits, s_p, s_p+1, ..., s_p+q-1, J: m - p - q bits) on input and
// (s_p+q-1, ..., s_p, I, J) on output, so for fixed I and J the 2^q inputs
// at stride 2^(m-p-q) form an independent 2^q-point transform whose outputs
// land at stride n/2^q, and consecutive J stay consecutive on both sides.
// Pass p + k of the block meets the group index I + 2^p * g, g being the
// bits s_p .. s_p+k-1 with s_p the lowest. Every butterfly keeps its own
// twiddle and the reference's order of operations.
//
// Twiddle of group i in a pass of b groups: the reference's table entry
// a*(i + 1) - 1 of a length-n transform, angle (a*(b - 1 - i)) * (pi/(n/2)).
// Since pi/(n/2) = (pi/b)/a exactly, that angle is the same double as
// (b - 1 - i) * (pi/b), whatever the length: one table per group count b
// serves every length.
//
// Weight j of length n: angle (n - 1 - j) * (2 atan(1)/n). As 2 atan(1)/n =
// 4 atan(1)/(2n) exactly, that is twiddle n + j of the table of b = 2n
// groups, so the twiddle tables hold the weights of every length up to a
// quarter of the longest. The two longest lengths have their own table; the
// weights of the half length are the odd-numbered weights of the longest
// (angle (n/2 - 1 - j) * (pi/n) = (n - 1 - (2j + 1)) * (pi/(2n))), so one
// table of the longest length's weights in order holds both.

namespace {

constexpr int max_length = max_working_length;
static_assert(std::has_single_bit(static_cast<unsigned>(max_length)) && max_length >= 16);
constexpr int max_passes = std::countr_zero(static_cast<unsigned>(max_length));

// Twiddles of the passes of b groups (b = 1, 2, 4, ..., max_length/2) at
// offset b, so that every table from b = 8 on starts a cache line: entry
// i = (cos, sin) of (b - 1 - i) * s, s = 4 atan(1)/b. 2^19 entries, 8 MB.
alignas(64) double twiddle_re[max_length];
alignas(64) double twiddle_im[max_length];
// Weights of the length max_length, entry j at j; entry 2j + 1 is entry j
// of the length max_length/2. 2^19 entries, 8 MB.
alignas(64) double long_weight_re[max_length];
alignas(64) double long_weight_im[max_length];

bool twiddles_built[max_passes] = {};  // by log2 b
bool half_weights_built = false;
bool full_weights_built = false;
bool tables_symmetric = true;
fft_fast_path chosen_path = fft_fast_path::automatic;

std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// Stores (cos phi, sin phi) for phi = m * step and checks that the inverse
// angle m * (-step) gives (cos phi, -sin phi) bit for bit. The negated step
// goes through a volatile so that the compiler cannot rewrite cos(-x) as
// cos(x) here: it is the platform's own cos(-x) that is compared.
void fill_entry(double* re, double* im, int m, double step)
{
    const double phi = static_cast<double>(m) * step;
    *re = std::cos(phi);
    *im = std::sin(phi);
    volatile double negated = -step;
    const double inverse_phi = static_cast<double>(m) * negated;
    if (bits(std::cos(inverse_phi)) != bits(*re) || bits(std::sin(inverse_phi)) != bits(-*im)) {
        tables_symmetric = false;
    }
}

void build_twiddles(int b)
{
    const int level = std::countr_zero(static_cast<unsigned>(b));
    if (twiddles_built[level]) {
        return;
    }
    const double s = 4.0 * std::atan(1.0) / b;
    for (int i = 0; i < b; ++i) {
        fill_entry(twiddle_re + b + i, twiddle_im + b + i, b - 1 - i, s);
    }
    twiddles_built[level] = true;
}

void build_long_weights(int n)
{
    const int half = max_length / 2;
    if (!half_weights_built) {
        const double u = 2.0 * std::atan(1.0) / half;
        for (int j = 0; j < half; ++j) {
            fill_entry(long_weight_re + 2 * j + 1, long_weight_im + 2 * j + 1, half - 1 - j, u);
        }
        half_weights_built = true;
    }
    if (n == max_length && !full_weights_built) {
        const double u = 2.0 * std::atan(1.0) / max_length;
        for (int h = 0; h < half; ++h) {
            fill_entry(long_weight_re + 2 * h, long_weight_im + 2 * h, max_length - 1 - 2 * h, u);
        }
        full_weights_built = true;
    }
}

// Everything a transform of length n reads, built when first needed.
void build_tables(int n)
{
    for (int b = 1; b <= n / 2; b *= 2) {
        build_twiddles(b);
    }
    if (n <= max_length / 4) {
        build_twiddles(2 * n);
    } else {
        build_long_weights(n);
    }
}

// The weights of length n, n <= max_length/4 or n = max_length: entry j
// at c[j], s[j].
struct contiguous_weights {
    const double* c;
    const double* s;
};

contiguous_weights weights_of(int n)
{
    if (n <= max_length / 4) {
        return {twiddle_re + 2 * n + n, twiddle_im + 2 * n + n};
    }
    return {long_weight_re, long_weight_im};
}

// A complex array of n entries as two halves of n doubles each.
struct split {
    double* re;
    double* im;
};

// Four doubles side by side. The same operations run lane by lane: in the
// AVX2 entry point one instruction per operation, in the portable one two
// SSE2 instructions. Values of this type never cross a call that is not
// inlined, so the calling convention does not matter (the build silences
// GCC's note about it, -Wno-psabi, for this file).
//
// The long transforms are written for any vector width: the AVX-512 entry
// point runs them on eight doubles side by side (vec8), the others on four.
using vec = simd::vec4;
using simd::vec8;
constexpr int lanes = 4;

using simd::broadcast;
using simd::lanes_of;
using simd::load_vec;
using simd::mask_of;
using simd::store_vec;
using simd::transpose;

// A product's outputs before their normalization: the rounding error, and
// whether the quick rounding took them all, so that every output is whole
// and within total_carry_limit (2^50) in magnitude (f = v + 0.5 below 2^50
// has a floor of at least -2^50 and below 2^50), and output 0 is not -0:
// the normalization's steps on the total carry take such arrays without
// checking them.
struct rounded_product {
    double error;
    bool within;
};

// The reference's rounding of L outputs v: floor(v + 0.5) lane by lane,
// and the deviation of each from its rounded value, the larger of the real
// and the imaginary part's (d1 < d2 ? d2 : d1, as the scalar code picks it).
// The quick floor is exact by the rounder: for |f| < 2^51,
// f + 1.5 * 2^52 lies in (2^52, 2^53), where doubles are the whole numbers,
// so subtracting 1.5 * 2^52 again gives f rounded to a whole number t
// exactly, and floor(f) is t, or t - 1 where t > f. f = v + 0.5 is never -0
// (a sum with 0.5 is -0 only if both terms are), so no zero differs in sign
// from std::floor's. Lanes from 2^50 on (the quick floor would do up to
// 2^51, but outputs below 2^50 let the normalization skip its check, see
// rounded_product), infinite or NaN (none in an exact product) are marked
// in *outside: their caller then rounds everything again with Exact,
// std::floor lane by lane. The test is done on the bits: for a double
// x >= 0, NaN and infinity included, the bits read as an integer grow
// with x, so |f| >= 2^50 or NaN exactly where
// bits(2^50) - 1 - bits(|f|) is negative, and the lanes of *outside
// collect those differences with a bitwise or, negative where a lane met
// one. (With a comparison, GCC 12 builds the eight-lane mask one lane at a
// time.)
template <class V>
struct rounded_lanes {
    V re;
    V im;
    V deviation;
};

template <class V>
[[gnu::always_inline]] inline V abs_lanes(V v)
{
    using M = mask_of<V>;
    return std::bit_cast<V>(std::bit_cast<M>(v) & ~std::bit_cast<M>(broadcast<V>(-0.0)));
}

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
        constexpr double rounder = 6755399441055744.0;  // 1.5 * 2^52
        // bits(2^50) - 1
        constexpr long long below_limit = std::bit_cast<long long>(total_carry_limit) - 1;
        using M = mask_of<V>;
        outside |= (M{} + below_limit) - std::bit_cast<M>(abs_lanes(f));
        const V t = (f + broadcast<V>(rounder)) - broadcast<V>(rounder);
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

// Whether any lane of m is negative.
template <class M>
[[gnu::always_inline]] inline bool any_lane(M m)
{
    long long any = 0;
    for (int k = 0; k < static_cast<int>(sizeof(M) / sizeof(m[0])); ++k) {
        any |= m[k];
    }
    return any < 0;
}

// The odd lanes of x followed by those of y.
[[gnu::always_inline]] inline vec odd_lanes(vec x, vec y)
{
    using index = long long __attribute__((vector_size(32)));
    return __builtin_shuffle(x, y, index{1, 3, 5, 7});
}

[[gnu::always_inline]] inline vec8 odd_lanes(vec8 x, vec8 y)
{
    using index = long long __attribute__((vector_size(64)));
    return __builtin_shuffle(x, y, index{1, 3, 5, 7, 9, 11, 13, 15});
}

// Fetches the line at p ahead into the second-level cache only: the long
// sweeps fetch whole tiles ahead, scattered rows of the data and of the
// tables, more lines than the first-level cache can have on the way (and
// the first-level cache, 8-way, would lose them again to the lines of the
// tile: rows a power of two apart fall on the same sets). For transforms
// past the second-level cache that takes a sixth off a product's time.
[[gnu::always_inline]] inline void fetch_ahead(const void* p)
{
    __builtin_prefetch(p, 0, 2);
}

// The weights of the half length, entries p .. p + L - 1 (p a multiple of
// L, the lanes of V): the odd entries of the longest length's 2p ..
// 2p + 2L - 1.
struct odd_weights {
    template <class V>
    [[gnu::always_inline]] void four(int p, V& c, V& s) const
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

struct contiguous_weight_reader {
    contiguous_weights w;
    template <class V>
    [[gnu::always_inline]] void four(int p, V& c, V& s) const
    {
        c = load_vec<V>(w.c + p);
        s = load_vec<V>(w.s + p);
    }
    [[gnu::always_inline]] void prefetch(int p) const
    {
        fetch_ahead(w.c + p);
        fetch_ahead(w.s + p);
    }
};

// Sources of the first sweep of a transform, and of the others: entry p,
// or the four entries p .. p + 3.

// Entry p of a real operand, weighted: (a[p], 0) times (c, s) as the
// reference's weighting loop forms it.
template <class Weights>
struct load_weighted_real {
    const double* a;
    Weights weights;
    template <class V>
    [[gnu::always_inline]] void four(int p, V& re, V& im) const
    {
        const V xr = load_vec<V>(a + p);
        const V xi = broadcast<V>(0.0);
        V wc, ws;
        weights.four(p, wc, ws);
        re = wc * xr - ws * xi;
        im = wc * xi + ws * xr;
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
        re = c[p] * xr - s[p] * xi;
        im = c[p] * xi + s[p] * xr;
    }
    [[gnu::always_inline]] void four(int p, vec& re, vec& im) const
    {
        const vec xr = load_vec(a + p);
        const vec xi = broadcast(0.0);
        const vec wc = load_vec(c + p);
        const vec ws = load_vec(s + p);
        re = wc * xr - ws * xi;
        im = wc * xi + ws * xr;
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
    [[gnu::always_inline]] void four(int p, V& re, V& im) const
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
    [[gnu::always_inline]] void four(int p, V& r, V& i) const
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

// The inverse direction's twiddle is (cos, -sin) of the forward one
// (checked at table build).
template <bool Inverse, class T>
[[gnu::always_inline]] inline T twiddle_sine(T forward_sine)
{
    if constexpr (Inverse) {
        return -forward_sine;
    } else {
        return forward_sine;
    }
}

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
        load.four(j, xr, xi);
        load.four(j + a, yr, yi);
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
                load.four(4 * (i + k), xr[k], xi[k]);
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
            load.four(in + j, x00r, x00i);
            load.four(in + q + j, x01r, x01i);
            load.four(in + a + j, x10r, x10i);
            load.four(in + a + q + j, x11r, x11i);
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

// A whole transform of length n: the first sweep reads through first_load,
// the last one writes into final; spare takes every other intermediate
// result. The first sweep writes into final when the number of sweeps is
// odd, else into spare.
template <bool Inverse, class Load>
[[gnu::always_inline]] inline void transform(int n, const Load& first_load, split final_buffer,
                                             split spare)
{
    const int passes = std::countr_zero(static_cast<unsigned>(n));
    const bool odd = (passes % 2) != 0;
    const int sweeps = (passes + 1) / 2;
    auto destination = [&](int s) { return (sweeps - 1 - s) % 2 == 0 ? final_buffer : spare; };
    split src = destination(0);
    if (odd) {
        sweep_one<Inverse>(n, first_load, src);
    } else {
        sweep_two<Inverse>(n, 0, first_load, src);
    }
    for (int s = 1; s < sweeps; ++s) {
        const split dst = destination(s);
        sweep_two<Inverse>(n, odd ? 2 * s - 1 : 2 * s, load_split{src.re, src.im}, dst);
        src = dst;
    }
}

// Scaling by 1/n (equal to the reference's division for a power of two),
// the inverse weights, the rounding and the scattering into out. Returns
// the largest deviation; lanes keep independent maxima so that the loop
// vectorizes (the maximum of a set of non-negative numbers does not
// depend on the order they are met in).
template <bool Exact>
[[gnu::always_inline]] inline double finish_pass(int n, split v, double* __restrict out,
                                                 mask_of<vec>& outside)
{
    const double scale = 1.0 / n;
    const contiguous_weights w = weights_of(n);
    const double* c = w.c;
    const double* s = w.s;
    vec lane_error = broadcast(0.0);
    auto round_entry = [&](int j, double vr, double vi, double& deviation) {
        const double re = std::floor(vr + 0.5);
        const double im = std::floor(vi + 0.5);
        const double d1 = std::fabs(re - vr);
        const double d2 = std::fabs(im - vi);
        deviation = d1 < d2 ? d2 : d1;
        out[j] = im;
        out[n + j] = re;
    };
    if (n < lanes) {
        double error = 0.0;
        for (int j = 0; j < n; ++j) {
            const double xr = v.re[j] * scale;
            const double xi = v.im[j] * scale;
            const double wc = c[j];
            const double ws = -s[j];
            double d;
            round_entry(j, wc * xr - ws * xi, wc * xi + ws * xr, d);
            error = max2(error, d);
        }
        return error;
    }
    const vec vscale = broadcast(scale);
    for (int j = 0; j < n; j += lanes) {
        const vec xr = load_vec(v.re + j) * vscale;
        const vec xi = load_vec(v.im + j) * vscale;
        const vec wc = load_vec(c + j);
        const vec ws = -load_vec(s + j);
        const vec vr = wc * xr - ws * xi;
        const vec vi = wc * xi + ws * xr;
        const rounded_lanes<vec> r = round_lanes<Exact>(vr, vi, outside);
        store_vec(out + j, r.im);
        store_vec(out + n + j, r.re);
        lane_error = lane_error < r.deviation ? r.deviation : lane_error;
    }
    double error = 0.0;
    for (int k = 0; k < lanes; ++k) {
        error = max2(error, lane_error[k]);
    }
    return error;
}

[[gnu::always_inline]] inline rounded_product finish(int n, split v, double* __restrict out)
{
    mask_of<vec> outside{};
    const double error = finish_pass<false>(n, v, out, outside);
    if (any_lane(outside)) [[unlikely]] {
        return {finish_pass<true>(n, v, out, outside), false};
    }
    return {error, true};
}

// Long transforms, in tiles (see the note at the top). A tile is 2^q rows
// of tile_columns entries: row r holds the entries whose bits s_p ..
// s_p+q-1 read r, s_p its highest bit; its columns are 32 consecutive J
// for one I (group tiles), or, in the last sweep where J has no bits left,
// 32 consecutive I (lane tiles, each lane with its own twiddles). The q
// passes run in place on the tile; afterwards row r belongs at output row
// reverse(r), since the outputs put s_p+q-1 highest.
constexpr int blocked_from = 1 << 11;  // 2^10 is faster without tiles
constexpr int max_block_passes = 6;
constexpr int tile_columns = 32;
template <class Vt>
constexpr int tile_vectors = tile_columns / lanes_of<Vt>;
constexpr int max_tile_rows = 1 << max_block_passes;
static_assert(blocked_from == 1 << 11 && max_block_passes == 6 && tile_columns == 32 &&
                  max_length <= 1 << 19 && max_length >= 1 << 11,
              "the two-sweep plan below is worked out for these figures");

template <class Vt>
struct tile {
    Vt re[max_tile_rows * tile_vectors<Vt>];
    Vt im[max_tile_rows * tile_vectors<Vt>];
};

// The bytes with their bits in reverse order.
constexpr std::array<std::uint8_t, 256> reversed_bytes = [] {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        int r = 0;
        for (int k = 0; k < 8; ++k) {
            r |= ((b >> k) & 1) << (7 - k);
        }
        t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(r);
    }
    return t;
}();

// v (below 2^count, count at most 31) with its count low bits in reverse
// order: all 32 bits reversed a byte at a time, then shifted down.
[[gnu::always_inline]] inline int reverse_bits(int v, int count)
{
    const auto u = static_cast<std::uint32_t>(v);
    const std::uint64_t r = (std::uint64_t{reversed_bytes[u & 255]} << 24) |
                            (std::uint64_t{reversed_bytes[(u >> 8) & 255]} << 16) |
                            (std::uint64_t{reversed_bytes[(u >> 16) & 255]} << 8) |
                            std::uint64_t{reversed_bytes[u >> 24]};
    return static_cast<int>((r << count) >> 32);
}

// Twiddle of pass p + k, group I + 2^p * g: one for the whole tile.
template <bool Inverse>
struct group_twiddles {
    static constexpr bool same_for_all_columns = true;
    int p;
    int group;  // I
    template <class Vt>
    [[gnu::always_inline]] void get(int k, int g, int, Vt& wr, Vt& wi) const
    {
        const int index = (1 << (p + k)) + group + (g << p);
        wr = broadcast<Vt>(twiddle_re[index]);
        wi = broadcast<Vt>(twiddle_sine<Inverse>(twiddle_im[index]));
    }
};

// The same for the groups first .. first + 31, lane by lane (vector v of L
// lanes holds groups first + Lv .. first + Lv + L - 1).
template <bool Inverse>
struct lane_twiddles {
    static constexpr bool same_for_all_columns = false;
    int p;
    int first;
    template <class Vt>
    [[gnu::always_inline]] void get(int k, int g, int v, Vt& wr, Vt& wi) const
    {
        const int index = (1 << (p + k)) + first + lanes_of<Vt> * v + (g << p);
        wr = load_vec<Vt>(twiddle_re + index);
        wi = twiddle_sine<Inverse>(load_vec<Vt>(twiddle_im + index));
    }
    // Fetches ahead every twiddle get reads in passes k = 0 .. passes - 1.
    [[gnu::always_inline]] void prefetch(int passes) const
    {
        for (int k = 0; k < passes; ++k) {
            for (int g = 0; g < (1 << k); ++g) {
                const int index = (1 << (p + k)) + first + (g << p);
                for (int c = 0; c < tile_columns; c += 8) {
                    fetch_ahead(twiddle_re + index + c);
                    fetch_ahead(twiddle_im + index + c);
                }
            }
        }
    }
};

// radix4 in place on the tile entries e, e + d1, e + d0 and e + d0 + d1
// (d1 the distance of the pairs of pass k + 1, d0 of those of pass k).
template <class Vt>
[[gnu::always_inline]] inline void radix4_in_tile(Vt* __restrict re, Vt* __restrict im, int e00,
                                                  int d1, int d0, Vt w0r, Vt w0i, Vt w1r,
                                                  Vt w1i, Vt w2r, Vt w2i)
{
    const int e01 = e00 + d1;
    const int e10 = e00 + d0;
    const int e11 = e10 + d1;
    Vt yr[4], yi[4];
    radix4(re[e00], im[e00], re[e01], im[e01], re[e10], im[e10], re[e11], im[e11], w0r, w0i, w1r,
           w1i, w2r, w2i, yr, yi);
    re[e00] = yr[0];
    im[e00] = yi[0];
    re[e10] = yr[1];
    im[e10] = yi[1];
    re[e01] = yr[2];
    im[e01] = yi[2];
    re[e11] = yr[3];
    im[e11] = yi[3];
}

// Three passes in place on the eight tile entries e + b0 * d0 + b1 * d1 +
// b2 * d2 (d0, d1, d2 the distances of the pairs of passes k, k + 1 and
// k + 2), held as entry c = 4 b0 + 2 b1 + b2. The twiddles w, as (re, im)
// pairs: pass k's; pass k + 1's for b0 = 0 and 1 (groups g and g + 2^k);
// pass k + 2's for (b0, b1) = (0, 0), (1, 0), (0, 1), (1, 1) (groups g,
// g + 2^k, g + 2^(k+1), g + 3 * 2^k). Each pass is the reference's
// butterfly on the same pairs: the lower member times the twiddle, the
// difference to the lower position. Loading and storing the entries once
// for three passes instead of two saves a third of a tile's loads and
// stores.
template <class Vt>
[[gnu::always_inline]] inline void radix8_in_tile(Vt* __restrict re, Vt* __restrict im, int e,
                                                  int d2, int d1, int d0, const Vt* w)
{
    int at[8];
    for (int c = 0; c < 8; ++c) {
        at[c] = e + (c >> 2) * d0 + ((c >> 1) & 1) * d1 + (c & 1) * d2;
    }
    Vt xr[8], xi[8];
    for (int c = 0; c < 8; ++c) {
        xr[c] = re[at[c]];
        xi[c] = im[at[c]];
    }
    Vt ar[8], ai[8];
    for (int c = 0; c < 4; ++c) {
        butterfly(xr[c], xi[c], xr[c + 4], xi[c + 4], w[0], w[1], ar[c], ai[c], ar[c + 4],
                  ai[c + 4]);
    }
    Vt br[8], bi[8];
    for (int c : {0, 1, 4, 5}) {
        const int t = c < 4 ? 2 : 4;
        butterfly(ar[c], ai[c], ar[c + 2], ai[c + 2], w[t], w[t + 1], br[c], bi[c], br[c + 2],
                  bi[c + 2]);
    }
    constexpr int third_pass_twiddle[4] = {6, 10, 8, 12};  // by c / 2 = 2 b0 + b1
    for (int c = 0; c < 8; c += 2) {
        const int t = third_pass_twiddle[c / 2];
        Vt yr0, yi0, yr1, yi1;
        butterfly(br[c], bi[c], br[c + 1], bi[c + 1], w[t], w[t + 1], yr0, yi0, yr1, yi1);
        re[at[c]] = yr0;
        im[at[c]] = yi0;
        re[at[c + 1]] = yr1;
        im[at[c + 1]] = yi1;
    }
}

// The fourteen twiddles of radix8_in_tile for group g of pass k, column v.
// (A function, not a lambda: a lambda would not take on the instruction
// set of the function it is inlined into.)
template <class Twiddles, class Vt>
[[gnu::always_inline]] inline void three_pass_twiddles(const Twiddles& tw, int k, int g, int v,
                                                       Vt* w)
{
    tw.get(k, g, v, w[0], w[1]);
    tw.get(k + 1, g, v, w[2], w[3]);
    tw.get(k + 1, g + (1 << k), v, w[4], w[5]);
    tw.get(k + 2, g, v, w[6], w[7]);
    tw.get(k + 2, g + (1 << k), v, w[8], w[9]);
    tw.get(k + 2, g + (2 << k), v, w[10], w[11]);
    tw.get(k + 2, g + (3 << k), v, w[12], w[13]);
}

// Passes k, k + 1 and k + 2 of a tile of q rows' bits (radix8_in_tile on
// every block of eight entries), column by column so that a column's
// fourteen twiddles stay in registers over its rows; twiddles that are the
// same for every column are read once.
template <class Twiddles, class Vt>
[[gnu::always_inline]] inline void tile_three_passes(Vt* __restrict re, Vt* __restrict im, int q,
                                                     int k, const Twiddles& tw)
{
    constexpr int V = tile_vectors<Vt>;
    const int bit0 = 1 << (q - 1 - k);
    const int bit1 = bit0 >> 1;
    const int bit2 = bit0 >> 2;
    for (int top = 0; top < (1 << k); ++top) {
        const int g = reverse_bits(top, k);
        const int base = top << (q - k);
        Vt w[14];
        if constexpr (Twiddles::same_for_all_columns) {
            three_pass_twiddles(tw, k, g, 0, w);
        }
        for (int v = 0; v < V; ++v) {
            if constexpr (!Twiddles::same_for_all_columns) {
                three_pass_twiddles(tw, k, g, v, w);
            }
            for (int low = 0; low < bit2; ++low) {
                radix8_in_tile(re, im, (base + low) * V + v, bit2 * V, bit1 * V, bit0 * V, w);
            }
        }
    }
}

// The q passes of a block on one tile (q >= 2: every sweep has at least
// two passes, and round B of a super tile at least three): three at a time
// while more than four are left or exactly three, then two at a time with
// the butterflies of radix4 above.
template <class Twiddles, class Vt>
[[gnu::always_inline]] inline void tile_passes(Vt* __restrict re, Vt* __restrict im, int q,
                                               const Twiddles& tw)
{
    constexpr int V = tile_vectors<Vt>;
    int k = 0;
    while (q - k == 3 || q - k >= 5) {
        tile_three_passes(re, im, q, k, tw);
        k += 3;
    }
    for (; k < q; k += 2) {
        const int bit0 = 1 << (q - 1 - k);
        const int bit1 = bit0 >> 1;
        for (int top = 0; top < (1 << k); ++top) {
            const int g = reverse_bits(top, k);
            Vt w0r[V], w0i[V], w1r[V], w1i[V], w2r[V], w2i[V];
            for (int v = 0; v < V; ++v) {
                tw.get(k, g, v, w0r[v], w0i[v]);
                tw.get(k + 1, g, v, w1r[v], w1i[v]);
                tw.get(k + 1, g + (1 << k), v, w2r[v], w2i[v]);
            }
            const int base = top << (q - k);
            if (bit1 == 1) {
                // One block of four rows: all its columns side by side.
                for (int v = 0; v < V; ++v) {
                    radix4_in_tile(re, im, base * V + v, V, 2 * V, w0r[v], w0i[v], w1r[v],
                                   w1i[v], w2r[v], w2i[v]);
                }
                continue;
            }
            // Column by column, so that the column's six twiddles stay in
            // registers over its rows.
            for (int v = 0; v < V; ++v) {
                const Vt a0r = w0r[v];
                const Vt a0i = w0i[v];
                const Vt a1r = w1r[v];
                const Vt a1i = w1i[v];
                const Vt a2r = w2r[v];
                const Vt a2i = w2i[v];
                for (int low = 0; low < bit1; ++low) {
                    radix4_in_tile(re, im, (base + low) * V + v, bit1 * V, bit0 * V, a0r, a0i,
                                   a1r, a1i, a2r, a2i);
                }
            }
        }
    }
}

// Passes p .. p + q - 1 of a length-2^m transform in group tiles, in place:
// from load into dst at the same positions (a tile reads all its inputs
// before it writes). While a tile is read, the rows of the next one are
// fetched ahead: each row is a stream of its own, too many for the
// processor to foresee.
template <bool Inverse, class Vt, class Load>
[[gnu::always_inline]] inline void sweep_groups(int m, int p, int q, const Load& load, split dst)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    const int span = 1 << (m - p - q);  // values of J
    const int rows = 1 << q;
    const int blocks = 1 << p;
    tile<Vt> t;
    for (int block = 0; block < blocks; ++block) {
        const group_twiddles<Inverse> tw{p, reverse_bits(block, p)};
        const int base = block << (m - p);
        for (int j0 = 0; j0 < span; j0 += tile_columns) {
            const int ahead = base + j0 + tile_columns;  // the next tile's first row
            const bool fetch = block + 1 < blocks || j0 + tile_columns < span;
            for (int r = 0; r < rows; ++r) {
                if (fetch) {
                    const int row_ahead = j0 + tile_columns < span ? ahead + r * span
                                                                   : base + (1 << (m - p)) + r * span;
                    for (int c = 0; c < tile_columns; c += 8) {
                        load.prefetch(row_ahead + c);
                    }
                }
                for (int v = 0; v < V; ++v) {
                    load.four(base + r * span + j0 + L * v, t.re[r * V + v], t.im[r * V + v]);
                }
            }
            tile_passes(t.re, t.im, q, tw);
            for (int r = 0; r < rows; ++r) {
                const int at = base + r * span + j0;
                for (int v = 0; v < V; ++v) {
                    store_vec(dst.re + at + L * v, t.re[r * V + v]);
                    store_vec(dst.im + at + L * v, t.im[r * V + v]);
                }
            }
        }
    }
}

// Destinations of the last sweep: four entries at p .. p + 3.
struct store_split {
    split dst;
    template <class Vt>
    [[gnu::always_inline]] void four(int p, Vt re, Vt im) const
    {
        store_vec(dst.re + p, re);
        store_vec(dst.im + p, im);
    }
    // Fetches ahead the lines four(p .. p + 7) writes, into the
    // second-level cache (see store_rounded).
    [[gnu::always_inline]] void prefetch(int p) const
    {
        fetch_ahead(dst.re + p);
        fetch_ahead(dst.im + p);
    }
};

// The end of the inverse transform, as finish above: scaling by 1/n, the
// inverse weights, the rounding into out and the largest deviation, kept
// lane by lane in error (and in outside the lanes where an output was too
// large for the quick rounding). The two are members, not pointers into
// the caller: stores into out could change what a pointer reaches, so
// each step would reload and store them; the sweep returns its copy of
// the store with both.
template <bool Exact, class Weights, class Vt>
struct store_rounded {
    double* out;
    int n;
    double scale;
    Weights weights;
    mutable Vt error;
    mutable mask_of<Vt> outside;
    [[gnu::always_inline]] void four(int p, Vt re, Vt im) const
    {
        const Vt vscale = broadcast<Vt>(scale);
        const Vt xr = re * vscale;
        const Vt xi = im * vscale;
        Vt wc, ws;
        weights.four(p, wc, ws);
        ws = -ws;
        const Vt vr = wc * xr - ws * xi;
        const Vt vi = wc * xi + ws * xr;
        const rounded_lanes<Vt> r = round_lanes<Exact>(vr, vi, outside);
        store_vec(out + p, r.im);
        store_vec(out + n + p, r.re);
        error = error < r.deviation ? r.deviation : error;
    }
    // Fetches ahead what four(p .. p + 7) reads and the lines it writes,
    // into the second-level cache only: a tile's rows lie a power of two
    // apart, on the same sets of the first-level cache, which has too few
    // ways for them. A store to a line not in the caches waits for the
    // line; the lane super tiles' rows are scattered over the whole output,
    // and fetching their lines a tile ahead takes about a sixth off the
    // end of a 2^19 product's inverse transform on an Intel Xeon.
    [[gnu::always_inline]] void prefetch(int p) const
    {
        weights.prefetch(p);
        fetch_ahead(out + p);
        fetch_ahead(out + n + p);
    }
};

// The rows of the lane tile of groups first .. first + 31 in the last q
// passes of a transform (passes p .. p + q - 1): group I's 2^q entries lie
// consecutively at block reverse(I), and 4 x 4 (or 8 x 8) transposes turn
// them into rows, row r in re[r * V ..], im[r * V ..]. The blocks are read
// four at a time from start to end: the 32 blocks of a tile lie at a
// power-of-two stride, on the same cache sets, and reading all of them a
// few entries at a time keeps more of their lines in use than the sets
// hold.
template <class Vt, class Load>
[[gnu::always_inline]] inline void read_lane_rows(int p, int q, int first, const Load& load,
                                                  Vt* __restrict re, Vt* __restrict im)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    int block[tile_columns];
    for (int c = 0; c < tile_columns; ++c) {
        block[c] = reverse_bits(first + c, p);
    }
    for (int v = 0; v < V; ++v) {
        for (int r = 0; r < (1 << q); r += L) {
            Vt xr[L], xi[L];
            for (int c = 0; c < L; ++c) {
                load.four((block[L * v + c] << q) + r, xr[c], xi[c]);
            }
            transpose(xr);
            transpose(xi);
            for (int c = 0; c < L; ++c) {
                re[(r + c) * V + v] = xr[c];
                im[(r + c) * V + v] = xi[c];
            }
        }
    }
}

// Part `part` of `parts` of the lines read_lane_rows reads for the lane
// tile of groups first .. first + 31, fetched ahead: its 32 blocks of 2^q
// entries, each a stream of its own, more than the processor follows by
// itself. Used from 2^block_fetch_from on, a super tile ahead, while the
// tile before it has its passes.
constexpr int block_fetch_from = 19;

template <class Load>
[[gnu::always_inline]] inline void fetch_lane_blocks(int p, int q, int first, const Load& load,
                                                     int part, int parts)
{
    const int lines_per_block = 1 << (q - 3);
    const int share = tile_columns * lines_per_block / parts;
    for (int line = part * share; line < (part + 1) * share; ++line) {
        const int block = reverse_bits(first + line / lines_per_block, p);
        load.prefetch((block << q) + (line % lines_per_block) * 8);
    }
}

// The last q passes of a length-2^m transform (J has no bits left) in lane
// tiles, from the in-place order into the natural one: the tile of groups
// first .. first + 31 (read_lane_rows) runs the q passes, and its row r goes
// to the natural positions reverse(r) * 2^p + I. From 2^lane_fetch_from on
// the lines a tile stores are fetched one tile ahead: the output no longer
// stays in the second-level cache, and the end of an inverse transform
// (rounded stores, weights) takes about a tenth less at 2^16 and 2^17;
// below, the fetches cost more than they save.
constexpr int lane_fetch_from = 15;

template <bool Inverse, class Vt, class Load, class Store>
[[gnu::always_inline]] inline void sweep_lanes(int m, int q, const Load& load, const Store& store)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    const int p = m - q;
    const int rows = 1 << q;
    const int out_stride = 1 << p;
    tile<Vt> t;
    for (int first = 0; first < (1 << p); first += tile_columns) {
        read_lane_rows(p, q, first, load, t.re, t.im);
        tile_passes(t.re, t.im, q, lane_twiddles<Inverse>{p, first});
        // Each row fetches ahead what the same row of the next tile stores
        // (the next 32 entries of its destination).
        const bool fetch = m >= lane_fetch_from && first + tile_columns < (1 << p);
        for (int r = 0; r < rows; ++r) {
            const int at = reverse_bits(r, q) * out_stride + first;
            if (fetch) {
                for (int c = 0; c < tile_columns; c += 8) {
                    store.prefetch(at + tile_columns + c);
                }
            }
            for (int v = 0; v < V; ++v) {
                store.four(at + L * v, t.re[r * V + v], t.im[r * V + v]);
            }
        }
    }
}

// Sweeps of more passes than a tile holds, for the transforms past the
// second-level cache: a super tile of 2^q rows of tile_columns entries (up
// to 512 KB, which stays in that cache) takes the q = q1 + q2 passes in two
// rounds of tiles. Row r of the super tile reads (X, Y), X its top q1 bits:
// round A runs passes p .. p + q1 - 1 on the tiles of the rows (X, Y) with
// Y fixed, round B the other q2 on the tiles of the consecutive rows (X, Y)
// with X fixed. After round A the rows of a tile of round B are in place as
// a sweep from p + q1 on would find them: the block of round B is the
// block of the super tile followed by X, and its group index is the super
// tile's with reverse(X) above it. So a transform sweeps over its data
// twice, whatever its length.
constexpr int max_super_rows = 1 << ((max_passes + 1) / 2);

// Round A's share of a super tile's q passes: as many as a tile holds, but
// at least three left for round B. Sharing by threes and twos keeps the
// rounds of tile passes few (tile_passes): 9 passes as 6 + 3 take three
// rounds of loads and stores, as 5 + 4 four.
constexpr int round_a_passes(int q)
{
    return std::min(max_block_passes, q - 3);
}

template <class Vt>
struct super_tile {
    Vt re[max_super_rows * tile_vectors<Vt>];
    Vt im[max_super_rows * tile_vectors<Vt>];
};

// The super tile, shared by the four- and the eight-lane code: 512 KB.
union shared_super_tile {
    super_tile<vec> four;
    super_tile<vec8> eight;
};
shared_super_tile super_storage;

template <class Vt>
[[gnu::always_inline]] inline super_tile<Vt>& super_tile_of()
{
    if constexpr (lanes_of<Vt> == 8) {
        return super_storage.eight;
    } else {
        return super_storage.four;
    }
}

// Round A on the rows a super tile (re, im) already holds (the lane
// sweep's), each tile copied out and back.
template <class Twiddles, class Vt>
[[gnu::always_inline]] inline void super_round_a(int q1, int q2, const Twiddles& tw,
                                                 Vt* __restrict re, Vt* __restrict im, tile<Vt>& t)
{
    constexpr int V = tile_vectors<Vt>;
    for (int y = 0; y < (1 << q2); ++y) {
        for (int x = 0; x < (1 << q1); ++x) {
            const int row = (x << q2) | y;
            for (int v = 0; v < V; ++v) {
                t.re[x * V + v] = re[row * V + v];
                t.im[x * V + v] = im[row * V + v];
            }
        }
        tile_passes(t.re, t.im, q1, tw);
        for (int x = 0; x < (1 << q1); ++x) {
            const int row = (x << q2) | y;
            for (int v = 0; v < V; ++v) {
                re[row * V + v] = t.re[x * V + v];
                im[row * V + v] = t.im[x * V + v];
            }
        }
    }
}

// Fetches ahead the lines that tile x of round B of a super sweep whose
// outputs lie at natural positions stores into: its 2^q2 rows of
// tile_columns entries, row y at first + ((x << q2) | y) * span.
[[gnu::always_inline]] inline void fetch_store_rows(split dst, int first, int span, int x, int q2)
{
    for (int y = 0; y < (1 << q2); ++y) {
        const int at = first + ((x << q2) | y) * span;
        for (int c = 0; c < tile_columns; c += 8) {
            fetch_ahead(dst.re + at + c);
            fetch_ahead(dst.im + at + c);
        }
    }
}

// Passes p .. p + q - 1 (q above max_block_passes) in group super tiles, in
// place as sweep_groups: round A reads its tiles straight from load, round
// B writes its tiles straight into dst. While a tile of round A runs, the
// rows of the next one are fetched ahead.
template <bool Inverse, class Vt, class Load>
[[gnu::always_inline]] inline void sweep_groups_super(int m, int p, int q, const Load& load,
                                                      split dst)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    const int q1 = round_a_passes(q);
    const int q2 = q - q1;
    const int span = 1 << (m - p - q);  // values of J
    const int blocks = 1 << p;
    super_tile<Vt>& super = super_tile_of<Vt>();
    tile<Vt> t;
    for (int block = 0; block < blocks; ++block) {
        const int group = reverse_bits(block, p);
        const int base = block << (m - p);
        for (int j0 = 0; j0 < span; j0 += tile_columns) {
            for (int y = 0; y < (1 << q2); ++y) {
                // The next tile's first row: the next y, else the next
                // columns, else the next block (none after the last).
                int ahead = base + (y + 1) * span + j0;
                if (y + 1 == (1 << q2)) {
                    ahead = j0 + tile_columns < span ? base + j0 + tile_columns
                                                     : base + (1 << (m - p));
                }
                const bool fetch = ahead < (blocks << (m - p));
                for (int x = 0; x < (1 << q1); ++x) {
                    const int offset = (x << q2) * span;
                    if (fetch) {
                        for (int c = 0; c < tile_columns; c += 8) {
                            load.prefetch(ahead + offset + c);
                        }
                    }
                    const int at = base + offset + y * span + j0;
                    for (int v = 0; v < V; ++v) {
                        load.four(at + L * v, t.re[x * V + v], t.im[x * V + v]);
                    }
                }
                tile_passes(t.re, t.im, q1, group_twiddles<Inverse>{p, group});
                for (int x = 0; x < (1 << q1); ++x) {
                    const int row = (x << q2) | y;
                    for (int v = 0; v < V; ++v) {
                        super.re[row * V + v] = t.re[x * V + v];
                        super.im[row * V + v] = t.im[x * V + v];
                    }
                }
            }
            for (int x = 0; x < (1 << q1); ++x) {
                Vt* const re = super.re + (x << q2) * V;
                Vt* const im = super.im + (x << q2) * V;
                // The lines the next tile stores into are fetched while
                // this one has its passes: a store to a line in no cache
                // waits for it.
                if (x + 1 < (1 << q1)) {
                    fetch_store_rows(dst, base + j0, span, x + 1, q2);
                }
                tile_passes(re, im, q2,
                            group_twiddles<Inverse>{p + q1, group + (reverse_bits(x, q1) << p)});
                for (int y = 0; y < (1 << q2); ++y) {
                    const int at = base + ((x << q2) | y) * span + j0;
                    for (int v = 0; v < V; ++v) {
                        store_vec(dst.re + at + L * v, re[y * V + v]);
                        store_vec(dst.im + at + L * v, im[y * V + v]);
                    }
                }
            }
        }
    }
}

// The last q passes (q above max_block_passes) in lane super tiles, as
// sweep_lanes: the groups' blocks are read into the super tile, round A
// runs there, and round B stores each row at its natural positions.
template <bool Inverse, class Vt, class Load, class Store>
[[gnu::always_inline]] inline void sweep_lanes_super(int m, int q, const Load& load,
                                                     const Store& store)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    const int p = m - q;
    const int q1 = round_a_passes(q);
    const int q2 = q - q1;
    const int out_stride = 1 << p;
    super_tile<Vt>& super = super_tile_of<Vt>();
    tile<Vt> t;
    for (int first = 0; first < (1 << p); first += tile_columns) {
        read_lane_rows(p, q, first, load, super.re, super.im);
        super_round_a(q1, q2, lane_twiddles<Inverse>{p, first}, super.re, super.im, t);
        auto round_b_twiddles = [&](int x) {
            return lane_twiddles<Inverse>{p + q1, first + (reverse_bits(x, q1) << p)};
        };
        for (int x = 0; x < (1 << q1); ++x) {
            if (m >= block_fetch_from && first + tile_columns < (1 << p)) {
                fetch_lane_blocks(p, q, first + tile_columns, load, x, 1 << q1);
            }
            // Each tile of round B has twiddles of its own, and its rows go
            // to scattered places: what they read there is fetched one tile
            // ahead.
            if (x + 1 < (1 << q1)) {
                round_b_twiddles(x + 1).prefetch(q2);
                for (int y = 0; y < (1 << q2); ++y) {
                    const int at = reverse_bits(((x + 1) << q2) | y, q) * out_stride + first;
                    for (int c = 0; c < tile_columns; c += 8) {
                        store.prefetch(at + c);
                    }
                }
            }
            Vt* const re = super.re + (x << q2) * V;
            Vt* const im = super.im + (x << q2) * V;
            tile_passes(re, im, q2, round_b_twiddles(x));
            for (int y = 0; y < (1 << q2); ++y) {
                const int at = reverse_bits((x << q2) | y, q) * out_stride + first;
                for (int v = 0; v < V; ++v) {
                    store.four(at + L * v, re[y * V + v], im[y * V + v]);
                }
            }
        }
    }
}

// How a long transform's m passes are cut into sweeps. Up to super_from,
// as few sweeps of at most max_block_passes as the tile allows, the longer
// ones last; from there on two sweeps of super tiles, the first of
// ceil(m/2) passes. The last sweep must leave a group sweep before it at
// least tile_columns values of J, and have at least tile_columns groups
// itself: with 2^11 <= n <= 2^19 every sweep of a forward transform has
// four to ten passes.
//
// The inverse transform's first sweep takes as many passes as the
// forward's last (see sweep_fused), the rest again with at least
// tile_column_bits passes last: two to ten passes a sweep.
constexpr int super_from = 18;
constexpr int tile_column_bits = std::countr_zero(static_cast<unsigned>(tile_columns));

struct sweep_plan {
    int count;
    int passes[8];
};

sweep_plan plan_sweeps(int m)
{
    sweep_plan plan{};
    if (m >= super_from) {
        plan.count = 2;
        plan.passes[0] = (m + 1) / 2;
        plan.passes[1] = m - plan.passes[0];
        return plan;
    }
    plan.count = (m + max_block_passes - 1) / max_block_passes;
    for (int s = 0; s < plan.count; ++s) {
        plan.passes[s] = m / plan.count + (plan.count - 1 - s < m % plan.count ? 1 : 0);
    }
    return plan;
}

sweep_plan plan_inverse_sweeps(int m)
{
    const sweep_plan forward = plan_sweeps(m);
    sweep_plan plan{};
    plan.passes[0] = forward.passes[forward.count - 1];
    const int rest = m - plan.passes[0];
    if (m >= super_from || rest <= max_block_passes) {
        plan.count = 2;
        plan.passes[1] = rest;
        return plan;
    }
    // rest is at most 2 * max_block_passes below super_from.
    plan.count = 3;
    plan.passes[2] = std::max(tile_column_bits, (rest + 1) / 2);
    plan.passes[1] = rest - plan.passes[2];
    return plan;
}

template <bool Inverse, class Vt, class Load>
[[gnu::always_inline]] inline void group_sweep(int m, int p, int q, const Load& load, split dst)
{
    if (q <= max_block_passes) {
        sweep_groups<Inverse, Vt>(m, p, q, load, dst);
    } else {
        sweep_groups_super<Inverse, Vt>(m, p, q, load, dst);
    }
}

template <bool Inverse, class Vt, class Load, class Store>
[[gnu::always_inline]] inline void lane_sweep(int m, int q, const Load& load, const Store& store)
{
    if (q <= max_block_passes) {
        sweep_lanes<Inverse, Vt>(m, q, load, store);
    } else {
        sweep_lanes_super<Inverse, Vt>(m, q, load, store);
    }
}

// The middle sweeps of a long transform, in place in scratch.
template <bool Inverse, class Sweeps>
[[gnu::always_inline]] inline void middle_sweeps(int m, const sweep_plan& plan, split scratch)
{
    int p = plan.passes[0];
    for (int s = 1; s < plan.count - 1; ++s) {
        Sweeps::template group<Inverse>(m, p, plan.passes[s], load_split{scratch.re, scratch.im},
                                        scratch);
        p += plan.passes[s];
    }
}

// A long forward transform of the real operand a, weighted, but for its
// last sweep: in place in scratch.
template <class Sweeps, class Weights>
[[gnu::always_inline]] inline void forward_long_start(int m, const sweep_plan& plan,
                                                      const double* a, const Weights& weights,
                                                      split scratch)
{
    Sweeps::template group<false>(m, 0, plan.passes[0], load_weighted_real<Weights>{a, weights},
                                  scratch);
    middle_sweeps<false, Sweeps>(m, plan, scratch);
}

// The whole forward transform: its last sweep from scratch into
// final_buffer.
template <class Sweeps, class Weights>
[[gnu::always_inline]] inline void forward_long(int n, const double* a, const Weights& weights,
                                                split scratch, split final_buffer)
{
    const int m = std::countr_zero(static_cast<unsigned>(n));
    const sweep_plan plan = plan_sweeps(m);
    forward_long_start<Sweeps>(m, plan, a, weights, scratch);
    Sweeps::template lanes<false>(m, plan.passes[plan.count - 1],
                                  load_split{scratch.re, scratch.im}, store_split{final_buffer});
}

// The other factor of the pointwise product in the fused sweep: the first
// operand's transform x in natural order, or, for a squaring, the entry
// itself. Entry f of the second operand's transform times entry g of x, in
// the reference's order (as load_product; the product is the same double
// whichever operand is called the first, since a product and a sum of two
// doubles do not depend on the order of their terms).
struct pointwise_factor {
    static constexpr bool finished_here = false;
    split x;
    bool square;
    template <class Vt>
    [[gnu::always_inline]] void times(int p, int, Vt fr, Vt fi, Vt& re, Vt& im) const
    {
        Vt ar = fr;
        Vt ai = fi;
        if (!square) {
            ar = load_vec<Vt>(x.re + p);
            ai = load_vec<Vt>(x.im + p);
        }
        pointwise_product(fr, fi, ar, ai, re, im);
    }
    [[gnu::always_inline]] void prefetch(int p) const
    {
        if (!square) {
            fetch_ahead(x.re + p);
            fetch_ahead(x.im + p);
        }
    }
    // Whether the factor reads dst's entries (and so fetches their lines).
    [[gnu::always_inline]] bool reads(split dst) const
    {
        return !square && x.re == dst.re;
    }
};

// The first operand's transform finished in the fused super sweep itself,
// from its state before the last sweep (load): for each lane super tile,
// the same passes as the second operand's, with the same twiddles, on a
// super tile of its own (re, im), whose rows then lie as the second
// operand's do. Entry e of the second operand's super tile meets entry e
// of this one.
template <class Vt>
struct finished_factor {
    static constexpr bool finished_here = true;
    load_split load;
    Vt* re;
    Vt* im;
    [[gnu::always_inline]] void times(int, int e, Vt fr, Vt fi, Vt& r, Vt& i) const
    {
        pointwise_product(fr, fi, re[e], im[e], r, i);
    }
    [[gnu::always_inline]] void prefetch(int) const {}
    [[gnu::always_inline]] bool reads(split) const
    {
        return false;
    }
};

// Rows r and reverse(r) of a tile of the second operand's forward
// transform (tile_columns entries each, at natural positions at_r and
// at_reverse) multiplied by x there and exchanged: afterwards row r holds
// the product at at_r. r may be its own reverse.
template <class Vt, class Factor>
[[gnu::always_inline]] inline void multiply_and_exchange(Vt* __restrict re, Vt* __restrict im,
                                                         int r, int reverse, int at_r,
                                                         int at_reverse, const Factor& x)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    for (int v = 0; v < V; ++v) {
        const int e = r * V + v;
        const int f = reverse * V + v;
        Vt er, ei, fr, fi;
        x.times(at_reverse + L * v, e, re[e], im[e], fr, fi);
        x.times(at_r + L * v, f, re[f], im[f], er, ei);
        re[e] = er;
        im[e] = ei;
        re[f] = fr;
        im[f] = fi;
    }
}

// The middle of a long product in one sweep over the data: the last q
// passes of the second operand's forward transform (lane tiles, as
// sweep_lanes, from load), the pointwise product with the first operand's
// transform, and the first q passes of the inverse transform (group tiles
// at p = 0, as sweep_groups), while the tile stays in the first-level
// cache. Both kinds of tile cover the same entries: the forward's lane tile
// of groups first .. first + 31 ends at the natural positions
// R * 2^(m-q) + first + c, which are the rows R of the inverse's group tile
// of J = first .. first + 31 (its rows are 2^(m-q) apart). Row r of the
// forward's tile is row reverse(r) of the inverse's, so the rows are
// multiplied and exchanged in pairs, in place. The inverse's outputs go to
// the same positions of dst, which may be x itself: a tile reads x only
// where it writes, and reads before it writes.
template <class Vt, class Load>
[[gnu::always_inline]] inline void sweep_fused(int m, int q, const Load& load,
                                               const pointwise_factor& x, split dst)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    const int p = m - q;
    const int rows = 1 << q;
    const int span = 1 << p;
    tile<Vt> t;
    for (int first = 0; first < span; first += tile_columns) {
        read_lane_rows(p, q, first, load, t.re, t.im);
        tile_passes(t.re, t.im, q, lane_twiddles<false>{p, first});
        for (int r = 0; r < rows; ++r) {
            const int reverse = reverse_bits(r, q);
            if (first + tile_columns < span) {
                for (int c = 0; c < tile_columns; c += 8) {
                    x.prefetch(r * span + first + tile_columns + c);
                }
            }
            if (reverse >= r) {
                multiply_and_exchange(t.re, t.im, r, reverse, r * span + first,
                                      reverse * span + first, x);
            }
        }
        tile_passes(t.re, t.im, q, group_twiddles<true>{0, 0});
        for (int r = 0; r < rows; ++r) {
            const int at = r * span + first;
            for (int v = 0; v < V; ++v) {
                store_vec(dst.re + at + L * v, t.re[r * V + v]);
                store_vec(dst.im + at + L * v, t.im[r * V + v]);
            }
        }
    }
}

// The same with super tiles (q above max_block_passes): the forward's
// lane super tile (as sweep_lanes_super), its rows multiplied and
// exchanged in pairs as round B finishes them, and in the same super tile
// the inverse's group super tile at p = 0 (as sweep_groups_super). Where
// the first operand's transform is finished here as well
// (finished_factor), each of its lane super tiles has its passes first, on
// a super tile of its own. dst must then be neither operand's buffer: the
// tile's outputs land at natural positions, which other tiles still read.
template <class Vt, class Load, class Factor>
[[gnu::always_inline]] inline void sweep_fused_super(int m, int q, const Load& load,
                                                     const Factor& x, split dst)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    const int p = m - q;
    const int q1 = round_a_passes(q);
    const int q2 = q - q1;
    const int span = 1 << p;
    super_tile<Vt>& super = super_tile_of<Vt>();
    tile<Vt> t;
    for (int first = 0; first < span; first += tile_columns) {
        if constexpr (Factor::finished_here) {
            read_lane_rows(p, q, first, x.load, x.re, x.im);
            super_round_a(q1, q2, lane_twiddles<false>{p, first}, x.re, x.im, t);
            for (int a = 0; a < (1 << q1); ++a) {
                if (a + 1 < (1 << q1)) {
                    lane_twiddles<false>{p + q1, first + (reverse_bits(a + 1, q1) << p)}.prefetch(
                        q2);
                }
                tile_passes(x.re + (a << q2) * V, x.im + (a << q2) * V, q2,
                            lane_twiddles<false>{p + q1, first + (reverse_bits(a, q1) << p)});
            }
        }
        read_lane_rows(p, q, first, load, super.re, super.im);
        super_round_a(q1, q2, lane_twiddles<false>{p, first}, super.re, super.im, t);
        for (int a = 0; a < (1 << q1); ++a) {
            // Each tile of round B has twiddles of its own, and the rows of
            // x it meets lie scattered: both are fetched one tile ahead.
            if (a + 1 < (1 << q1)) {
                lane_twiddles<false>{p + q1, first + (reverse_bits(a + 1, q1) << p)}.prefetch(q2);
                for (int y = 0; y < (1 << q2); ++y) {
                    const int r = ((a + 1) << q2) | y;
                    for (int c = 0; c < tile_columns; c += 8) {
                        x.prefetch(r * span + first + c);
                        x.prefetch(reverse_bits(r, q) * span + first + c);
                    }
                }
            }
            tile_passes(super.re + (a << q2) * V, super.im + (a << q2) * V, q2,
                        lane_twiddles<false>{p + q1, first + (reverse_bits(a, q1) << p)});
            // Each pair of rows r, reverse(r) is multiplied and exchanged
            // once both have had their passes: when the later of their
            // tiles is done.
            for (int y = 0; y < (1 << q2); ++y) {
                const int r = (a << q2) | y;
                const int reverse = reverse_bits(r, q);
                if ((reverse >> q2) < a || (reverse >> q2 == a && reverse >= r)) {
                    multiply_and_exchange(super.re, super.im, r, reverse, r * span + first,
                                          reverse * span + first, x);
                }
            }
        }
        super_round_a(q1, q2, group_twiddles<true>{0, 0}, super.re, super.im, t);
        for (int a = 0; a < (1 << q1); ++a) {
            Vt* const re = super.re + (a << q2) * V;
            Vt* const im = super.im + (a << q2) * V;
            tile_passes(re, im, q2, group_twiddles<true>{q1, reverse_bits(a, q1)});
            // The next super tile's blocks, a share per tile of round B
            // (at 2^18 the fetches cost more than they save).
            if (m >= block_fetch_from && first + tile_columns < span) {
                fetch_lane_blocks(p, q, first + tile_columns, load, a, 1 << q1);
                if constexpr (Factor::finished_here) {
                    fetch_lane_blocks(p, q, first + tile_columns, x.load, a, 1 << q1);
                }
            }
            // Where dst is not the factor's own buffer (a third buffer, or
            // a factor kept in its slot) its lines are in no cache: the
            // next tile's rows are fetched one tile ahead, as the lane
            // sweeps fetch their outputs.
            if (!x.reads(dst) && a + 1 < (1 << q1)) {
                fetch_store_rows(dst, first, span, a + 1, q2);
            }
            for (int y = 0; y < (1 << q2); ++y) {
                const int at = ((a << q2) | y) * span + first;
                for (int v = 0; v < V; ++v) {
                    store_vec(dst.re + at + L * v, re[y * V + v]);
                    store_vec(dst.im + at + L * v, im[y * V + v]);
                }
            }
        }
    }
}

// The sweeps of the long transforms in each instruction set, each compiled
// once per kind of load and store and called from the products and keeps
// rather than inlined into every call site: a sweep runs for at least
// 2^11 entries, so a call costs nothing measurable, and the file's code
// (and the time it takes to compile, with the sanitizers most) is a
// fraction of what it was with every call site inlined. The loads and
// stores are taken by value: inside the sweep they are its own locals,
// which no store into the arrays can change. A lane sweep returns its
// store, with whatever the store gathered (store_rounded).
struct sweeps_avx512 {
    using Vt = vec8;
    template <bool Inverse, class Load>
    [[gnu::target("avx2,avx512f,avx512vl,avx512dq"), gnu::noinline]] static void group(
        int m, int p, int q, const Load load, split dst)
    {
        group_sweep<Inverse, Vt>(m, p, q, load, dst);
    }
    template <bool Inverse, class Load, class Store>
    [[gnu::target("avx2,avx512f,avx512vl,avx512dq"), gnu::noinline]] static Store lanes(
        int m, int q, const Load load, const Store store)
    {
        lane_sweep<Inverse, Vt>(m, q, load, store);
        return store;
    }
    template <class Load>
    [[gnu::target("avx2,avx512f,avx512vl,avx512dq"), gnu::noinline]] static void fused(
        int m, int q, const Load load, const pointwise_factor x, split dst)
    {
        sweep_fused<Vt>(m, q, load, x, dst);
    }
    template <class Load, class Factor>
    [[gnu::target("avx2,avx512f,avx512vl,avx512dq"), gnu::noinline]] static void fused_super(
        int m, int q, const Load load, const Factor x, split dst)
    {
        sweep_fused_super<Vt>(m, q, load, x, dst);
    }
};

struct sweeps_avx2 {
    using Vt = vec;
    template <bool Inverse, class Load>
    [[gnu::target("avx2"), gnu::noinline]] static void group(int m, int p, int q, const Load load,
                                                             split dst)
    {
        group_sweep<Inverse, Vt>(m, p, q, load, dst);
    }
    template <bool Inverse, class Load, class Store>
    [[gnu::target("avx2"), gnu::noinline]] static Store lanes(int m, int q, const Load load,
                                                             const Store store)
    {
        lane_sweep<Inverse, Vt>(m, q, load, store);
        return store;
    }
    template <class Load>
    [[gnu::target("avx2"), gnu::noinline]] static void fused(int m, int q, const Load load,
                                                             const pointwise_factor x, split dst)
    {
        sweep_fused<Vt>(m, q, load, x, dst);
    }
    template <class Load, class Factor>
    [[gnu::target("avx2"), gnu::noinline]] static void fused_super(int m, int q, const Load load,
                                                                   const Factor x, split dst)
    {
        sweep_fused_super<Vt>(m, q, load, x, dst);
    }
};

struct sweeps_portable {
    using Vt = vec;
    template <bool Inverse, class Load>
    [[gnu::noinline]] static void group(int m, int p, int q, const Load load, split dst)
    {
        group_sweep<Inverse, Vt>(m, p, q, load, dst);
    }
    template <bool Inverse, class Load, class Store>
    [[gnu::noinline]] static Store lanes(int m, int q, const Load load, const Store store)
    {
        lane_sweep<Inverse, Vt>(m, q, load, store);
        return store;
    }
    template <class Load>
    [[gnu::noinline]] static void fused(int m, int q, const Load load, const pointwise_factor x,
                                        split dst)
    {
        sweep_fused<Vt>(m, q, load, x, dst);
    }
    template <class Load, class Factor>
    [[gnu::noinline]] static void fused_super(int m, int q, const Load load, const Factor x,
                                              split dst)
    {
        sweep_fused_super<Vt>(m, q, load, x, dst);
    }
};

// The inverse transform past its first sweep, from buffer (in place) and
// rounded into out; returns the largest deviation.
template <class Sweeps, class Weights>
[[gnu::always_inline]] inline rounded_product inverse_long_end(int n, const sweep_plan& plan,
                                                               split buffer, const Weights& weights,
                                                               double* out)
{
    using Vt = typename Sweeps::Vt;
    const int m = std::countr_zero(static_cast<unsigned>(n));
    middle_sweeps<true, Sweeps>(m, plan, buffer);
    // The last sweep leaves buffer as it was: where an output was too large
    // for the quick rounding, it runs again with the exact one.
    const int q = plan.passes[plan.count - 1];
    const load_split last{buffer.re, buffer.im};
    const auto quick = Sweeps::template lanes<true>(
        m, q, last,
        store_rounded<false, Weights, Vt>{out, n, 1.0 / n, weights, broadcast<Vt>(0.0), {}});
    Vt lane_error = quick.error;
    const bool within = !any_lane(quick.outside);
    if (!within) [[unlikely]] {
        lane_error = Sweeps::template lanes<true>(m, q, last,
                                                  store_rounded<true, Weights, Vt>{
                                                      out, n, 1.0 / n, weights,
                                                      broadcast<Vt>(0.0), {}})
                         .error;
    }
    double error = 0.0;
    for (int k = 0; k < lanes_of<Vt>; ++k) {
        error = max2(error, lane_error[k]);
    }
    return {error, within};
}

// An operand of a product: its elements, and the slot of the work area
// that holds its forward transform (fft_fast_no_slot: none, made here).
struct operand {
    const double* elements;
    int slot;
};

// Two operands with the same transform: the same array (a squaring) or the
// same kept transform.
bool same_transform(operand a, operand b)
{
    return a.elements == b.elements || (a.slot >= 0 && a.slot == b.slot);
}

double* aligned_start(double* work)
{
    const auto address = reinterpret_cast<std::uintptr_t>(work);
    return work + ((64 - address % 64) % 64) / sizeof(double);
}

// Kept transforms lie past what a product of length n uses of the work area:
// the 4n doubles of the long path, the 6n of the short one, counted from the
// work area's first cache-line boundary.
int kept_base(int n)
{
    return n >= blocked_from ? 4 * n : 6 * n;
}

split kept_split(double* work, int n, int slot)
{
    double* const start = aligned_start(work) + kept_base(n) + 2 * slot * n;
    return {start, start + n};
}

// Whether a long product of two fresh operands at length n finishes both
// transforms in its fused sweep (product_long). It then needs a third
// buffer of 2n doubles, where the slots of fft_work end; below the longest
// length fft_work has room for it (at the longest, where it has not, the
// fusion gains nothing measurable either). A work area of 6n doubles has
// none: products in any other work area run without it. Only the super
// sweeps (2^18) gain from it: with tiles of the first-level cache
// (2^11 to 2^17) such products took as long as before or a little longer.
bool fuses_both(int n)
{
    if (n < blocked_from || n >= max_length) {
        return false;
    }
    const sweep_plan plan = plan_sweeps(std::countr_zero(static_cast<unsigned>(n)));
    const int q = plan.passes[plan.count - 1];  // the fused sweep's passes
    return q > max_block_passes && (2 << q) <= max_super_rows;
}

// The slots that fit at length n, after the third buffer where there is
// one.
int slots_at(int n)
{
    constexpr int work_doubles = 6 * array_elements;
    constexpr int alignment_doubles = 7;
    const int room = fuses_both(n) ? 2 * n : 0;
    return (work_doubles - alignment_doubles - kept_base(n) - room) / (2 * n);
}

split third_buffer(double* work, int n)
{
    return kept_split(work, n, slots_at(n));
}

// A long product. Buffers: A and the scratch S in work, moved to its first
// cache-line boundary (4n + 7 doubles of the 6n). One operand's transform
// is made whole into A (or read from its slot); the other one's stops
// before its last sweep, in S, and sweep_fused finishes it, multiplies and
// starts the inverse in A. Where both transforms are kept, the inverse's
// first sweep reads them from their slots into S instead. Two fresh
// operands in fft_work where fuses_both holds both stop before their last
// sweep, in A and S, and the fused sweep finishes both into the third
// buffer.
template <class Sweeps, class Weights>
[[gnu::always_inline]] inline rounded_product product_long(operand a, operand b, double* out,
                                                           int n, double* work,
                                                           const Weights& weights)
{
    using Vt = typename Sweeps::Vt;
    const int m = std::countr_zero(static_cast<unsigned>(n));
    double* const aligned = aligned_start(work);
    const split own{aligned, aligned + n};
    const split scratch{aligned + 2 * n, aligned + 3 * n};
    const sweep_plan inverse_plan = plan_inverse_sweeps(m);
    const bool square = same_transform(a, b);
    if ((square && (a.slot >= 0 || b.slot >= 0)) || (a.slot >= 0 && b.slot >= 0)) {
        const split x = kept_split(work, n, a.slot >= 0 ? a.slot : b.slot);
        const split y = kept_split(work, n, b.slot >= 0 ? b.slot : a.slot);
        Sweeps::template group<true>(m, 0, inverse_plan.passes[0],
                                     load_product{x.re, x.im, y.re, y.im}, scratch);
        return inverse_long_end<Sweeps>(n, inverse_plan, scratch, weights, out);
    }
    const sweep_plan plan = plan_sweeps(m);
    const load_split last{scratch.re, scratch.im};
    const int q = plan.passes[plan.count - 1];
    if (!square && a.slot < 0 && b.slot < 0 && work == fft_work && fuses_both(n)) {
        // Two fresh operands, long enough for super tiles: both transforms
        // stop before their last sweep, and the fused sweep finishes both
        // on two super tiles, sharing the twiddles, into the third buffer.
        forward_long_start<Sweeps>(m, plan, a.elements, weights, own);
        forward_long_start<Sweeps>(m, plan, b.elements, weights, scratch);
        super_tile<Vt>& super = super_tile_of<Vt>();
        constexpr int half = max_super_rows / 2 * tile_vectors<Vt>;
        const split product = third_buffer(work, n);
        Sweeps::fused_super(m, q, last,
                            finished_factor<Vt>{{own.re, own.im}, super.re + half, super.im + half},
                            product);
        return inverse_long_end<Sweeps>(n, inverse_plan, product, weights, out);
    }
    // The operand whose transform is finished in the fused sweep, and the
    // other factor.
    operand fresh = b;
    pointwise_factor factor{own, square};
    if (!square) {
        if (a.slot >= 0) {
            factor.x = kept_split(work, n, a.slot);
        } else if (b.slot >= 0) {
            factor.x = kept_split(work, n, b.slot);
            fresh = a;
        } else {
            forward_long<Sweeps>(n, a.elements, weights, scratch, own);
        }
    }
    forward_long_start<Sweeps>(m, plan, fresh.elements, weights, scratch);
    if (q <= max_block_passes) {
        Sweeps::fused(m, q, last, factor, own);
    } else {
        Sweeps::fused_super(m, q, last, factor, own);
    }
    return inverse_long_end<Sweeps>(n, inverse_plan, own, weights, out);
}

// The product without its normalization. work: A (first operand's
// transform), B (second operand's) and T (spare), 2n doubles each; a kept
// transform is read from its slot instead of A or B.
template <class Sweeps>
[[gnu::always_inline]] inline rounded_product product_body(operand a, operand b, double* out,
                                                           int n, double* work)
{
    if (n >= blocked_from) {
        // (No lambda here: it would not take on the instruction set of the
        // function this is inlined into.)
        if (n == max_length / 2) {
            return product_long<Sweeps>(a, b, out, n, work, odd_weights{});
        }
        return product_long<Sweeps>(a, b, out, n, work, contiguous_weight_reader{weights_of(n)});
    }
    const split first{work, work + n};
    const split second{work + 2 * n, work + 3 * n};
    const split spare{work + 4 * n, work + 5 * n};
    const contiguous_weights w = weights_of(n);

    const split x = a.slot >= 0 ? kept_split(work, n, a.slot) : first;
    if (a.slot < 0) {
        transform<false>(n, load_weighted_real_short{a.elements, w.c, w.s}, x, spare);
    }
    // A squaring's two transforms are the same numbers: make them once.
    split y = x;
    if (!same_transform(a, b)) {
        y = b.slot >= 0 ? kept_split(work, n, b.slot) : second;
        if (b.slot < 0) {
            transform<false>(n, load_weighted_real_short{b.elements, w.c, w.s}, y, spare);
        }
    }

    // The inverse's first sweep reads both transforms, so it must write into
    // the spare buffer; the first operand's buffer is free after it (or
    // unused, when that transform was kept).
    const int sweeps = (std::countr_zero(static_cast<unsigned>(n)) + 1) / 2;
    const split final_buffer = (sweeps - 1) % 2 == 0 ? spare : first;
    const split other = (sweeps - 1) % 2 == 0 ? first : spare;
    transform<true>(n, load_product{x.re, x.im, y.re, y.im}, final_buffer, other);
    return finish(n, final_buffer, out);
}

// The forward transform of a, kept in its slot.
template <class Sweeps>
[[gnu::always_inline]] inline void keep_body(const double* a, int n, int slot, double* work)
{
    const split kept = kept_split(work, n, slot);
    if (n >= blocked_from) {
        double* const aligned = aligned_start(work);
        const split scratch{aligned + 2 * n, aligned + 3 * n};
        if (n == max_length / 2) {
            forward_long<Sweeps>(n, a, odd_weights{}, scratch, kept);
        } else {
            forward_long<Sweeps>(n, a, contiguous_weight_reader{weights_of(n)}, scratch, kept);
        }
        return;
    }
    const contiguous_weights w = weights_of(n);
    transform<false>(n, load_weighted_real_short{a, w.c, w.s}, kept, split{work + 4 * n, work + 5 * n});
}

// The product without its normalization, and the keeping of a transform,
// in each instruction set: four lanes with AVX2 and in the portable code.
[[gnu::target("avx2")]] rounded_product product_avx2(operand a, operand b, double* out, int n,
                                                     double* work)
{
    return product_body<sweeps_avx2>(a, b, out, n, work);
}

// With AVX-512: the long transforms eight lanes wide, the short ones with
// the four-lane code in the AVX-512 encoding (32 vector registers instead of
// 16, which keeps a radix-4 block's values out of memory). Only the width
// and the encoding differ: the operations are the same IEEE ones, one
// instruction each (still no FMA).
[[gnu::target("avx2,avx512f,avx512vl,avx512dq")]] rounded_product product_avx512(operand a,
                                                                                 operand b,
                                                                                 double* out,
                                                                                 int n,
                                                                                 double* work)
{
    return product_body<sweeps_avx512>(a, b, out, n, work);
}

rounded_product product_portable(operand a, operand b, double* out, int n, double* work)
{
    return product_body<sweeps_portable>(a, b, out, n, work);
}

[[gnu::target("avx2")]] void keep_avx2(const double* a, int n, int slot, double* work)
{
    keep_body<sweeps_avx2>(a, n, slot, work);
}

[[gnu::target("avx2,avx512f,avx512vl,avx512dq")]] void keep_avx512(const double* a, int n,
                                                                   int slot, double* work)
{
    keep_body<sweeps_avx512>(a, n, slot, work);
}

void keep_portable(const double* a, int n, int slot, double* work)
{
    keep_body<sweeps_portable>(a, n, slot, work);
}

// The path a product takes: the one chosen, or the best the processor has,
// never one it lacks.
fft_fast_path path_in_use()
{
    const bool avx512 = fft_fast_avx512_available();
    const bool avx2 = fft_fast_avx2_available();
    switch (chosen_path) {
    case fft_fast_path::portable:
        return fft_fast_path::portable;
    case fft_fast_path::avx2:
        return avx2 ? fft_fast_path::avx2 : fft_fast_path::portable;
    case fft_fast_path::avx512:
    case fft_fast_path::automatic:
        break;
    }
    if (avx512) {
        return fft_fast_path::avx512;
    }
    return avx2 ? fft_fast_path::avx2 : fft_fast_path::portable;
}

// Whether the fast path runs at length n (builds the tables for n once).
bool fast_path_runs(int n)
{
    if (n > max_length) {
        return false;
    }
    static bool ready[max_passes + 1] = {};
    const int level = std::countr_zero(static_cast<unsigned>(n));
    if (!ready[level]) {
        build_tables(n);
        ready[level] = true;
    }
    return tables_symmetric;
}

// The transforms on the path in use, then the normalization, which picks
// its own instruction set.
rounded_product unnormalized_product(operand a, operand b, double* out, int n, double* work)
{
    switch (path_in_use()) {
    case fft_fast_path::avx512:
        return product_avx512(a, b, out, n, work);
    case fft_fast_path::avx2:
        return product_avx2(a, b, out, n, work);
    case fft_fast_path::portable:
    case fft_fast_path::automatic:
        break;
    }
    return product_portable(a, b, out, n, work);
}

double product(operand a, operand b, double* out, int n, double* work)
{
    const rounded_product r = unnormalized_product(a, b, out, n, work);
    if (r.within) {
        fft_fast_normalize_whole_within(out, 2 * n);
    } else {
        fft_fast_normalize(out, 2 * n);
    }
    return r.error;
}

}  // namespace

int fft_fast_max_length()
{
    return max_length;
}

void set_fft_fast_path(fft_fast_path path)
{
    chosen_path = path;
}

fft_fast_path fft_fast_path_in_use()
{
    return path_in_use();
}

bool fft_fast_avx2_available()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

bool fft_fast_avx512_available()
{
    static const bool available = __builtin_cpu_supports("avx2") &&
                                  __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512vl");
    return available;
}

bool fft_fast_tables_usable(int n)
{
    return fast_path_runs(n);
}

double mul_elements_fft_fast(const double* a, const double* b, double* out, int n, double* work)
{
    if (!fast_path_runs(n)) {
        return mul_elements_fft_reference(a, b, out, n, work);
    }
    return product({a, fft_fast_no_slot}, {b, fft_fast_no_slot}, out, n, work);
}

int fft_fast_kept_slots(int n)
{
    return slots_at(n);
}

namespace {

// slot where the work area has it at length n; any other number (a slot
// past those that fit there, a negative one) as fft_fast_no_slot. A keep
// into such a slot then does nothing and a product makes that transform
// afresh from the operand's elements: a wrong slot costs time, never a
// write outside the work area.
int slot_in_range(int slot, int n)
{
    return slot >= 0 && slot < fft_fast_kept_slots(n) ? slot : fft_fast_no_slot;
}

}  // namespace

void fft_fast_keep_transform(const double* a, int n, int slot, double* work)
{
    if (!fast_path_runs(n) || slot_in_range(slot, n) == fft_fast_no_slot) {
        return;
    }
    switch (path_in_use()) {
    case fft_fast_path::avx512:
        keep_avx512(a, n, slot, work);
        return;
    case fft_fast_path::avx2:
        keep_avx2(a, n, slot, work);
        return;
    case fft_fast_path::portable:
    case fft_fast_path::automatic:
        break;
    }
    keep_portable(a, n, slot, work);
}

double mul_elements_fft_fast_kept(const double* a, int a_slot, const double* b, int b_slot,
                                  double* out, int n, double* work)
{
    if (!fast_path_runs(n)) {
        return mul_elements_fft_reference(a, b, out, n, work);
    }
    return product({a, slot_in_range(a_slot, n)}, {b, slot_in_range(b_slot, n)}, out, n, work);
}

void fft_fast_weight(int n, int j, double* c, double* s)
{
    build_tables(n);
    if (n == max_length / 2) {
        *c = long_weight_re[2 * j + 1];
        *s = long_weight_im[2 * j + 1];
        return;
    }
    const contiguous_weights w = weights_of(n);
    *c = w.c[j];
    *s = w.s[j];
}

void fft_fast_twiddle(int b, int i, double* c, double* s)
{
    build_twiddles(b);
    *c = twiddle_re[b + i];
    *s = twiddle_im[b + i];
}
