#include "bignum/long_number.hpp"
#include "fast/batch.hpp"
#include "fast/exact_limits.hpp"
#include "fast/instruction_sets.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/total_carry.hpp"

#include <bit>
#include <cmath>

// The normalization of batch arrays, every lane as normalize_elements_reference
// normalizes one array: with the steps on the total carry (total_carry.hpp)
// where the whole batch lies in their domain, as every batch of a run does,
// several arrays' carry chains interleaved; otherwise lane by lane with
// normalize_elements_reference itself.

namespace {

// Normalizations interleaved at most: four carry chains hide the latency
// of one; more would only crowd the registers.
constexpr int max_interleaved = 4;

using simd::abs_lanes;
using simd::broadcast;
using simd::lanes_of;
using simd::load_vec;
using simd::mask_of;
using simd::store_vec;
using simd::vec4;
using simd::vec8;

// Whether the entries of the batch arrays a[0..arrays-1] lie in the domain
// of the steps on the total carry: every entry whole and at most
// total_carry_limit in magnitude, and no lane's entry 0 -0. The largest
// magnitude is kept as the largest bit pattern (for doubles >= 0 the
// patterns grow with the values, and a NaN's lies above them all) and
// wholeness as the bits in which a magnitude and the magnitude rounded to
// a whole number differ: no comparison's mask is kept, which GCC 12 builds
// one lane at a time for eight lanes.
template <class V>
[[gnu::always_inline]] inline bool total_carry_applies(double* const* a, int arrays, int count)
{
    constexpr int L = lanes_of<V>;
    using M = mask_of<V>;
    const V big = broadcast<V>(pow2_52);
    M largest{};
    M fraction{};
    for (int k = 0; k < arrays; ++k) {
        for (int i = 0; i < count; ++i) {
            const V m = abs_lanes(load_vec<V>(a[k] + i * L));
            const M bits = std::bit_cast<M>(m);
            largest = bits > largest ? bits : largest;
            fraction |= std::bit_cast<M>((m + big) - big) ^ bits;
        }
    }
    bool applies = true;
    for (int lane = 0; lane < L; ++lane) {
        applies = applies && largest[lane] <= std::bit_cast<long long>(total_carry_limit) &&
                  fraction[lane] == 0;
    }
    for (int k = 0; k < arrays && applies; ++k) {
        for (int lane = 0; lane < L; ++lane) {
            applies = applies && !(a[k][lane] == 0.0 && std::signbit(a[k][lane]));
        }
    }
    return applies;
}

// normalize_elements_reference on every lane of the K arrays a[0..K-1] in
// the domain of the steps on the total carry, their steps interleaved.
template <carry_rounding mode, class V, int K>
[[gnu::always_inline]] inline void normalize_total_k(double* const* a, int count,
                                                     const total_carry_constants<V>& c)
{
    constexpr int L = lanes_of<V>;
    V carry[K];
    for (V& k : carry) {
        k = broadcast<V>(0.0);
    }
    for (int i = count - 1; i >= 1; --i) {
        for (int k = 0; k < K; ++k) {
            store_vec(a[k] + i * L, total_carry_step<mode>(load_vec<V>(a[k] + i * L), carry[k], c));
        }
    }
    for (int k = 0; k < K; ++k) {
        store_vec(a[k], load_vec<V>(a[k]) + carry[k]);
    }
}

template <carry_rounding mode, class V>
[[gnu::always_inline]] inline void normalize_total(double* const* a, int arrays, int count)
{
    const total_carry_constants<V> c =
        make_total_carry_constants<V>(element_radix, mode, broadcast<V>);
    for (; arrays >= max_interleaved; arrays -= max_interleaved, a += max_interleaved) {
        normalize_total_k<mode, V, max_interleaved>(a, count, c);
    }
    switch (arrays) {
    case 3: normalize_total_k<mode, V, 3>(a, count, c); break;
    case 2: normalize_total_k<mode, V, 2>(a, count, c); break;
    case 1: normalize_total_k<mode, V, 1>(a, count, c); break;
    default: break;
    }
}

// Every lane of the batch arrays a[0..arrays-1] through
// normalize_elements_reference: copied out to a scratch of its own,
// normalized there and copied back. For batches outside the domain of the
// steps on the total carry, which no run meets.
template <class V>
[[gnu::always_inline]] inline void normalize_by_reference(double* const* a, int arrays, int count)
{
    constexpr int L = lanes_of<V>;
    double lane[2 * fft_batch_max_length];
    for (int k = 0; k < arrays; ++k) {
        for (int j = 0; j < L; ++j) {
            for (int i = 0; i < count; ++i) {
                lane[i] = a[k][i * L + j];
            }
            normalize_elements_reference(lane, count);
            for (int i = 0; i < count; ++i) {
                a[k][i * L + j] = lane[i];
            }
        }
    }
}

template <class V>
[[gnu::always_inline]] inline void normalize_lanes(double* const* a, int arrays, int count,
                                                   bool within)
{
    if (count <= 1) {
        return;
    }
    if (!total_carry_radix(element_radix) ||
        !(within || total_carry_applies<V>(a, arrays, count))) {
        normalize_by_reference<V>(a, arrays, count);
    } else {
        with_carry_rounding(total_carry_rounding(digit_mode, odd_radix(element_radix)),
                            [&](auto r) __attribute__((always_inline)) {
                                normalize_total<decltype(r)::value, V>(a, arrays, count);
                            });
    }
}

}  // namespace

namespace fast {

// The rows of the kernel table (instruction_sets.hpp): eight or four lanes
// in the AVX-512 encoding, four with AVX2 and in the portable code (where
// each operation is two SSE2 instructions).
[[gnu::target("avx2,avx512f,avx512vl,avx512dq")]] void batch_normalize_avx512(int lanes,
                                                                              double* const* a,
                                                                              int arrays,
                                                                              int count,
                                                                              bool within)
{
    if (lanes == 8) {
        normalize_lanes<vec8>(a, arrays, count, within);
    } else {
        normalize_lanes<vec4>(a, arrays, count, within);
    }
}

[[gnu::target("avx2")]] void batch_normalize_avx2(int /*lanes: 4*/, double* const* a, int arrays,
                                                  int count, bool within)
{
    normalize_lanes<vec4>(a, arrays, count, within);
}

void batch_normalize_portable(int /*lanes: 4*/, double* const* a, int arrays, int count,
                              bool within)
{
    normalize_lanes<vec4>(a, arrays, count, within);
}

}  // namespace fast

void fft_batch_normalize_each(int lanes, double* const* a, int arrays, int count, bool within)
{
    fast::kernels_in_use().batch_normalize(lanes, a, arrays, count, within);
}
