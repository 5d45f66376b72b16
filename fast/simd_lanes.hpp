// Doubles side by side, for the vector code of the fast products and
// normalizations: GCC's vector types, whose operations run lane by lane,
// each one IEEE operation per lane (compiled under an instruction set's
// target attribute by the caller: one instruction per operation with AVX2,
// two SSE2 instructions otherwise). The helpers are always inlined, so the
// vectors never cross a call (the files that use them silence GCC's note
// about passing them by value, -Wno-psabi).
#pragma once

#include <bit>
#include <cstdint>

namespace simd {

using vec2 = double __attribute__((vector_size(16)));
using vec4 = double __attribute__((vector_size(32)));
using vec8 = double __attribute__((vector_size(64)));

template <class V>
constexpr int lanes_of = static_cast<int>(sizeof(V) / sizeof(double));

// The four doubles side by side of the short transforms, and of the long
// ones on the AVX2 and portable paths: in the AVX2 and AVX-512 entry points
// one instruction per operation, in the portable one two SSE2 instructions.
using vec = vec4;
inline constexpr int lanes = lanes_of<vec>;

// What comparisons of V give: all bits set where true.
template <class V>
using mask_of = decltype(V{} < V{});

template <class V = vec4>
[[gnu::always_inline]] inline V load_vec(const double* p)
{
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <class V>
[[gnu::always_inline]] inline void store_vec(double* p, V v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

// Whether Clang compiles this file (it reads GCC's vector types too).
#ifdef __clang__
inline constexpr bool compiled_by_clang = true;
#else
inline constexpr bool compiled_by_clang = false;
#endif

// x in every lane. For eight lanes GCC 12 builds the vector with a masked
// broadcast per lane (eight loads or moves and as many mask loads), however
// the vector is written, so that one is a single vbroadcastsd; its callers
// are compiled for AVX-512 (the only code with eight-lane vectors). Clang
// makes one broadcast of the plain loop, and checks the register operands of
// the asm against the instruction set of this helper, not of its caller.
template <class V = vec4>
[[gnu::always_inline]] inline V broadcast(double x)
{
    V v;
    if constexpr (lanes_of<V> == 8 && !compiled_by_clang) {
        asm("vbroadcastsd %1, %0" : "=v"(v) : "v"(x));
    } else {
        for (int k = 0; k < lanes_of<V>; ++k) {
            v[k] = x;
        }
    }
    return v;
}

// Rows become columns: lane k of vector c is entry c of row k.
[[gnu::always_inline]] inline void transpose(vec2 (&r)[2])
{
    const vec2 t0 = __builtin_shufflevector(r[0], r[1], 0, 2);
    r[1] = __builtin_shufflevector(r[0], r[1], 1, 3);
    r[0] = t0;
}

[[gnu::always_inline]] inline void transpose(vec4 (&r)[4])
{
    const vec4 t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 2, 6);
    const vec4 t1 = __builtin_shufflevector(r[0], r[1], 1, 5, 3, 7);
    const vec4 t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 2, 6);
    const vec4 t3 = __builtin_shufflevector(r[2], r[3], 1, 5, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Rows r[0..7] become columns: lane k of column c is entry c of row k. Three
// rounds of shuffles, each pairing rows 1, 2 and 4 apart.
[[gnu::always_inline]] inline void transpose(vec8 (&r)[8])
{
    vec8 s[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        s[i] = __builtin_shufflevector(r[i], r[i + 1], 0, 8, 2, 10, 4, 12, 6, 14);
        s[i + 1] = __builtin_shufflevector(r[i], r[i + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    for (int h = 0; h < 8; h += 4) {
        for (int i = h; i < h + 2; ++i) {
            u[i] = __builtin_shufflevector(s[i], s[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            u[i + 2] = __builtin_shufflevector(s[i], s[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    }
    for (int i = 0; i < 4; ++i) {
        r[i] = __builtin_shufflevector(u[i], u[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        r[i + 4] = __builtin_shufflevector(u[i], u[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// |v| lane by lane: the sign bit cleared.
template <class V>
[[gnu::always_inline]] inline V abs_lanes(V v)
{
    using M = mask_of<V>;
    return std::bit_cast<V>(std::bit_cast<M>(v) & ~std::bit_cast<M>(broadcast<V>(-0.0)));
}

// x and y bit by bit, lane by lane.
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
[[gnu::always_inline]] inline vec4 odd_lanes(vec4 x, vec4 y)
{
    return __builtin_shufflevector(x, y, 1, 3, 5, 7);
}

[[gnu::always_inline]] inline vec8 odd_lanes(vec8 x, vec8 y)
{
    return __builtin_shufflevector(x, y, 1, 3, 5, 7, 9, 11, 13, 15);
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

}  // namespace simd
