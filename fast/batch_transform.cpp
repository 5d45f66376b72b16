#include "fast/batch.hpp"

#include "bignum/long_number.hpp"
#include "fast/butterfly.hpp"
#include "fast/instruction_sets.hpp"
#include "fast/pass_pairs.hpp"
#include "fast/rounding.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/tables.hpp"

#include <bit>
#include <cmath>

// The batches' transforms and products (batch.hpp): the passes, the
// forward transform, the product with its rounding, and the sum and the
// scatter of batch arrays; the tables they read are the shared ones
// (tables.hpp).
//
// Each lane runs the reference's product: weights e^(i (n-1-j) u) times the
// real operand, log2 n radix-2 passes with the reference's table entries,
// the pointwise product, the inverse passes, the division by n, the
// inverse weights and floor(v + 0.5). Two consecutive passes are done at
// once on four entries (the radix-4 step below) without changing a single
// butterfly. The only operation that is not the reference's own is the
// floor, done on whole vectors by adding and removing 1.5 * 2^52 (exact:
// see floor_lanes, rounding.hpp), which gives std::floor's results, zeros
// with the same sign included, or with std::floor itself where that does
// not reach.

namespace {

// The tables one transform reads: the twiddles of a pass of b groups,
// group i at [b + i], and the weight of entry j at [j].
struct transform_tables {
    const double* twiddle_re;
    const double* twiddle_im;
    const double* weight_re;
    const double* weight_im;
};

// The forward direction reads the shared tables, the inverse one their
// negated sines (tables.hpp).
transform_tables forward_tables(int n)
{
    const fast::complex_table w = fast::weights_of(n);
    return {fast::twiddle_re, fast::twiddle_im, w.re, w.im};
}

transform_tables inverse_tables(int n)
{
    return {fast::twiddle_re, fast::negated_twiddle_sines(), fast::weights_of(n).re,
            fast::negated_weight_sines(n)};
}

using fast::floor_lanes;
using simd::abs_lanes;
using simd::any_lane;
using simd::broadcast;
using simd::lanes_of;
using simd::load_vec;
using simd::mask_of;
using simd::store_vec;
using simd::transpose;
using simd::vec4;
using simd::vec8;

// Twiddle w of the tables in every lane.
template <class V>
[[gnu::always_inline]] inline void twiddle_in_lanes(const transform_tables& t, int w, V& re, V& im)
{
    re = broadcast<V>(t.twiddle_re[w]);
    im = broadcast<V>(t.twiddle_im[w]);
}

// One radix-2 pass of the reference on a batch transform: a = distance of
// a butterfly's two members, b = number of groups, a * b = n/2; out of
// place, from (xr, xi) into (yr, yi).
template <class V>
[[gnu::always_inline]] inline void radix2_pass(const double* xr, const double* xi, double* yr,
                                               double* yi, int n, int a, int b,
                                               const transform_tables& t)
{
    constexpr int L = lanes_of<V>;
    const int half = n / 2;
    for (int i = 0; i < b; ++i) {
        V wr, wi;
        twiddle_in_lanes(t, b + i, wr, wi);
        for (int j = 0; j < a; ++j) {
            const int lower = 2 * a * i + j;
            const int low_out = a * i + j;
            const V lr = load_vec<V>(xr + lower * L);
            const V li = load_vec<V>(xi + lower * L);
            const V hr = load_vec<V>(xr + (lower + a) * L);
            const V hi = load_vec<V>(xi + (lower + a) * L);
            V dr, di, sr, si;
            butterfly(lr, li, hr, hi, wr, wi, dr, di, sr, si);
            store_vec(yr + low_out * L, dr);
            store_vec(yi + low_out * L, di);
            store_vec(yr + (low_out + half) * L, sr);
            store_vec(yi + (low_out + half) * L, si);
        }
    }
}

// Two consecutive passes at once, (a, b) and then (a/2, 2b), a >= 2. For
// group i of the first pass and j < a/2, its butterflies at j and j + a/2
// read entries 2a*i + j + {0, a/2, a, 3a/2} and write entries a*i + j,
// a*i + j + a/2 (differences) and the same plus n/2 (sums); the second
// pass's groups i and i + b take exactly those: the differences pair up in
// group i and the sums in group i + b. Each butterfly keeps its own twiddle.
template <class V>
[[gnu::always_inline]] inline void radix4_pass(const double* xr, const double* xi, double* yr,
                                               double* yi, int n, int a, int b,
                                               const transform_tables& t)
{
    constexpr int L = lanes_of<V>;
    const int q = a / 2;
    const int quarter = n / 4;
    for (int i = 0; i < b; ++i) {
        const int w1 = b + i;
        const int w2 = 2 * b + i;
        const int w3 = 3 * b + i;
        V w1r, w1i, w2r, w2i, w3r, w3i;
        twiddle_in_lanes(t, w1, w1r, w1i);
        twiddle_in_lanes(t, w2, w2r, w2i);
        twiddle_in_lanes(t, w3, w3r, w3i);
        for (int j = 0; j < q; ++j) {
            const int in = 2 * a * i + j;
            const V x0r = load_vec<V>(xr + in * L);
            const V x0i = load_vec<V>(xi + in * L);
            const V x1r = load_vec<V>(xr + (in + q) * L);
            const V x1i = load_vec<V>(xi + (in + q) * L);
            const V x2r = load_vec<V>(xr + (in + a) * L);
            const V x2i = load_vec<V>(xi + (in + a) * L);
            const V x3r = load_vec<V>(xr + (in + a + q) * L);
            const V x3i = load_vec<V>(xi + (in + a + q) * L);
            V out_re[4], out_im[4];
            radix4(x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i, w1r, w1i, w2r, w2i, w3r, w3i, out_re,
                   out_im);
            const int out = q * i + j;
            for (int k = 0; k < 4; ++k) {
                store_vec(yr + (out + k * quarter) * L, out_re[k]);
                store_vec(yi + (out + k * quarter) * L, out_im[k]);
            }
        }
    }
}

// The passes of a transform by its pass plan (pass_pairs.hpp), out of
// place between the buffers `to` and `spare` (2 * n * L doubles each, real
// parts first), the last step landing in `to`: the input is in
// first_buffer(to, spare, n).
template <class V>
[[gnu::always_inline]] inline void passes(double* to, double* spare, int n,
                                          const transform_tables& t)
{
    constexpr int L = lanes_of<V>;
    const fast::pass_pairs plan = fast::pass_pairs_of(n);
    int a = n / 2;
    int b = 1;
    for (int s = 0; s < plan.steps; ++s) {
        double* const src = plan.into_final(s) ? spare : to;
        double* const dst = plan.into_final(s) ? to : spare;
        const int step = plan.passes_of(s);
        if (step == 2) {
            radix4_pass<V>(src, src + n * L, dst, dst + n * L, n, a, b, t);
        } else {
            radix2_pass<V>(src, src + n * L, dst, dst + n * L, n, a, b, t);
        }
        a >>= step;
        b <<= step;
    }
}

// The buffer the input of passes<V>(to, spare, n, ...) goes in.
double* first_buffer(double* to, double* spare, int n)
{
    return fast::pass_pairs_of(n).into_final(0) ? spare : to;
}

// The elements of the L lanes' operands a + k * stride: entry j alone, or
// entries j .. j + 3 (a row of four of each operand, transposed: x[c] holds
// entry j + c of every lane).
template <class V>
struct strided_elements {
    const double* a;
    int stride;
    [[gnu::always_inline]] V one(int j) const
    {
        V v;
        for (int k = 0; k < lanes_of<V>; ++k) {
            v[k] = a[k * stride + j];
        }
        return v;
    }
    [[gnu::always_inline]] void four(int j, V (&x)[4]) const
    {
        if constexpr (lanes_of<V> == 4) {
            for (int k = 0; k < 4; ++k) {
                x[k] = load_vec<vec4>(a + k * stride + j);
            }
            transpose(x);
        } else {
            static_assert(lanes_of<V> == 8);
            vec4 low[4];
            vec4 high[4];
            for (int k = 0; k < 4; ++k) {
                low[k] = load_vec<vec4>(a + k * stride + j);
                high[k] = load_vec<vec4>(a + (k + 4) * stride + j);
            }
            transpose(low);
            transpose(high);
            for (int c = 0; c < 4; ++c) {
                x[c] = __builtin_shufflevector(low[c], high[c], 0, 1, 2, 3, 4, 5, 6, 7);
            }
        }
    }
};

// The same from a batch array.
template <class V>
struct batch_elements {
    const double* a;
    [[gnu::always_inline]] V one(int j) const
    {
        return load_vec<V>(a + j * lanes_of<V>);
    }
    [[gnu::always_inline]] void four(int j, V (&x)[4]) const
    {
        for (int k = 0; k < 4; ++k) {
            x[k] = load_vec<V>(a + (j + k) * lanes_of<V>);
        }
    }
};

// Forward: the weights on the real operand's entries, then the passes.
template <class V, class Elements>
[[gnu::always_inline]] inline void forward(const Elements& elements, int n, double* dst,
                                           double* scratch)
{
    constexpr int L = lanes_of<V>;
    const transform_tables t = forward_tables(n);
    double* const first = first_buffer(dst, scratch, n);
    const V zero = broadcast<V>(0.0);
    const auto weigh = [&](int j, V xr) {
        const V xi = zero;
        const V c = broadcast<V>(t.weight_re[j]);
        const V s = broadcast<V>(t.weight_im[j]);
        store_vec(first + j * L, c * xr - s * xi);
        store_vec(first + (n + j) * L, c * xi + s * xr);
    };
    if (n < 4) {
        for (int j = 0; j < n; ++j) {
            weigh(j, elements.one(j));
        }
    } else {
        for (int j = 0; j < n; j += 4) {
            V x[4];
            elements.four(j, x);
            for (int k = 0; k < 4; ++k) {
                weigh(j + k, x[k]);
            }
        }
    }
    passes<V>(dst, scratch, n, t);
}

// The division by n (a multiplication by 1/n, which for a power of two is
// the same rounding of the same value), the inverse weights and
// floor(v + 0.5) of every entry of the batch transform p, into the batch
// array out; returns each lane's largest deviation, folded as the reference
// folds it.
template <class V, bool Exact>
[[gnu::always_inline]] inline V round_into(const double* p, int n, double* out,
                                           const transform_tables& t, mask_of<V>& outside)
{
    constexpr int L = lanes_of<V>;
    const V scale = broadcast<V>(1.0 / n);
    const V half = broadcast<V>(0.5);
    V deviation = broadcast<V>(0.0);
    for (int j = 0; j < n; ++j) {
        const V pr = load_vec<V>(p + j * L) * scale;
        const V pi = load_vec<V>(p + (n + j) * L) * scale;
        const V c = broadcast<V>(t.weight_re[j]);
        const V s = broadcast<V>(t.weight_im[j]);
        V vr, vi;
        weigh(c, s, pr, pi, vr, vi);
        const V re = floor_lanes<Exact>(vr + half, outside);
        const V im = floor_lanes<Exact>(vi + half, outside);
        const V d1 = abs_lanes(re - vr);
        const V d2 = abs_lanes(im - vi);
        deviation = deviation >= d1 ? deviation : d1;
        deviation = deviation >= d2 ? deviation : d2;
        store_vec(out + j * L, im);
        store_vec(out + (n + j) * L, re);
    }
    return deviation;
}

// The pointwise product into out (used as a transform buffer), the inverse
// passes ending in scratch, then the division by n, the inverse weights
// and the rounding from scratch into out. within: whether the quick
// rounding took every output, so that all are whole and below 2^50 in
// magnitude, entry 0 (the rounded coefficient -1) included, which is then
// never -0.
template <class V>
[[gnu::always_inline]] inline double product(const double* x, const double* y, int n, double* out,
                                             double* scratch, bool& within)
{
    constexpr int L = lanes_of<V>;
    const transform_tables t = inverse_tables(n);
    double* const first = first_buffer(scratch, out, n);
    for (int j = 0; j < n; ++j) {
        const V xr = load_vec<V>(x + j * L);
        const V xi = load_vec<V>(x + (n + j) * L);
        const V yr = load_vec<V>(y + j * L);
        const V yi = load_vec<V>(y + (n + j) * L);
        V re, im;
        pointwise_product(yr, yi, xr, xi, re, im);
        store_vec(first + j * L, re);
        store_vec(first + (n + j) * L, im);
    }
    passes<V>(scratch, out, n, t);

    // Entry j: coefficient j - 1 in the imaginary part, n - 1 + j in the
    // real part. Scratch is only read, so the rounding can run again with
    // std::floor where the quick one does not reach.
    mask_of<V> outside{};
    V deviation = round_into<V, false>(scratch, n, out, t, outside);
    const bool any = any_lane(outside);
    within = !any;
    if (any) [[unlikely]] {
        deviation = round_into<V, true>(scratch, n, out, t, outside);
    }
    double error = 0.0;
    for (int k = 0; k < L; ++k) {
        error = max2(error, deviation[k]);
    }
    return error;
}

template <class V>
[[gnu::always_inline]] inline void add(const double* a, const double* b, double* c, int count)
{
    constexpr int L = lanes_of<V>;
    for (int i = 0; i < count; ++i) {
        store_vec(c + i * L, load_vec<V>(a + i * L) + load_vec<V>(b + i * L));
    }
}

template <class V>
[[gnu::always_inline]] inline void scatter(const double* a, int count, double* dst, int stride)
{
    constexpr int L = lanes_of<V>;
    for (int k = 0; k < L; ++k) {
        double* const lane = dst + k * stride;
        for (int i = 0; i < count; ++i) {
            lane[i] = a[i * L + k];
        }
    }
}

// The same for eight lanes, eight entries at a time through a transpose.
[[gnu::always_inline]] inline void scatter_eight(const double* a, int count, double* dst,
                                                 int stride)
{
    constexpr int L = 8;
    int i = 0;
    for (; i + L <= count; i += L) {
        vec8 rows[L];
        for (int c = 0; c < L; ++c) {
            rows[c] = load_vec<vec8>(a + (i + c) * L);
        }
        transpose(rows);
        for (int k = 0; k < L; ++k) {
            store_vec(dst + k * stride + i, rows[k]);
        }
    }
    for (int k = 0; k < L; ++k) {
        for (int t = i; t < count; ++t) {
            dst[k * stride + t] = a[t * L + k];
        }
    }
}

[[gnu::target("avx2,avx512f,avx512vl,avx512dq")]] void scatter_avx512(const double* a, int count,
                                                                      double* dst, int stride)
{
    scatter_eight(a, count, dst, stride);
}

}  // namespace

namespace fast {

// The rows of the kernel table (instruction_sets.hpp): the AVX-512
// encoding on four or eight lanes, AVX2 and the portable code (where each
// operation is two SSE2 instructions) on four. The operations are the same
// IEEE ones on every path, one per lane (never FMA).
[[gnu::target("avx2,avx512f,avx512vl,avx512dq")]] void batch_forward_avx512(int lanes,
                                                                            const double* a,
                                                                            int stride, int n,
                                                                            double* dst,
                                                                            double* scratch)
{
    if (lanes == 8) {
        forward<vec8>(strided_elements<vec8>{a, stride}, n, dst, scratch);
    } else {
        forward<vec4>(strided_elements<vec4>{a, stride}, n, dst, scratch);
    }
}

[[gnu::target("avx2")]] void batch_forward_avx2(int /*lanes: 4*/, const double* a, int stride,
                                                int n, double* dst, double* scratch)
{
    forward<vec4>(strided_elements<vec4>{a, stride}, n, dst, scratch);
}

void batch_forward_portable(int /*lanes: 4*/, const double* a, int stride, int n, double* dst,
                            double* scratch)
{
    forward<vec4>(strided_elements<vec4>{a, stride}, n, dst, scratch);
}

[[gnu::target("avx2,avx512f,avx512vl,avx512dq")]] void batch_forward_batch_avx512(
    int lanes, const double* a, int n, double* dst, double* scratch)
{
    if (lanes == 8) {
        forward<vec8>(batch_elements<vec8>{a}, n, dst, scratch);
    } else {
        forward<vec4>(batch_elements<vec4>{a}, n, dst, scratch);
    }
}

[[gnu::target("avx2")]] void batch_forward_batch_avx2(int /*lanes: 4*/, const double* a, int n,
                                                      double* dst, double* scratch)
{
    forward<vec4>(batch_elements<vec4>{a}, n, dst, scratch);
}

void batch_forward_batch_portable(int /*lanes: 4*/, const double* a, int n, double* dst,
                                  double* scratch)
{
    forward<vec4>(batch_elements<vec4>{a}, n, dst, scratch);
}

[[gnu::target("avx2,avx512f,avx512vl,avx512dq")]] double batch_product_avx512(
    int lanes, const double* x, const double* y, int n, double* out, double* scratch,
    bool& within)
{
    if (lanes == 8) {
        return product<vec8>(x, y, n, out, scratch, within);
    }
    return product<vec4>(x, y, n, out, scratch, within);
}

[[gnu::target("avx2")]] double batch_product_avx2(int /*lanes: 4*/, const double* x,
                                                  const double* y, int n, double* out,
                                                  double* scratch, bool& within)
{
    return product<vec4>(x, y, n, out, scratch, within);
}

double batch_product_portable(int /*lanes: 4*/, const double* x, const double* y, int n,
                              double* out, double* scratch, bool& within)
{
    return product<vec4>(x, y, n, out, scratch, within);
}

}  // namespace fast

int fft_batch_lanes(int n)
{
    if (!fast::negated_sines_ready(n)) {
        return 0;
    }
    const bool eight = fast::kernels_in_use().eight_lane_batches &&
                       n <= fft_batch_eight_lane_max_length;
    return eight ? 8 : 4;
}

void fft_batch_forward(int lanes, const double* a, int stride, int n, double* dst,
                       double* scratch)
{
    fast::negated_sines_ready(n);
    fast::kernels_in_use().batch_forward(lanes, a, stride, n, dst, scratch);
}

void fft_batch_forward_batch(int lanes, const double* a, int n, double* dst, double* scratch)
{
    fast::negated_sines_ready(n);
    fast::kernels_in_use().batch_forward_batch(lanes, a, n, dst, scratch);
}

double fft_batch_product(int lanes, const double* x, const double* y, int n, double* out,
                         double* scratch, bool& within)
{
    fast::negated_sines_ready(n);
    return fast::kernels_in_use().batch_product(lanes, x, y, n, out, scratch, within);
}

void fft_batch_add(int lanes, const double* a, const double* b, double* c, int count)
{
    add<vec4>(a, b, c, count * lanes / 4);
}

void fft_batch_scatter(int lanes, const double* a, int count, double* dst, int stride)
{
    if (lanes == 8) {
        scatter_avx512(a, count, dst, stride);
    } else {
        scatter<vec4>(a, count, dst, stride);
    }
}
