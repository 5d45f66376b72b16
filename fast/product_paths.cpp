// The fast product's rows of the kernel table (instruction_sets.hpp): the
// sweeps of the long transforms and the product and keep bodies compiled
// for AVX-512 (eight-lane long transforms, the short ones four lanes wide
// in the AVX-512 encoding, 32 registers), for AVX2 and for the baseline.
// Only the width and the encoding differ: the operations are the same IEEE
// ones, one instruction each (never FMA).
#include "fast/instruction_sets.hpp"

#include "fast/fused_sweep.hpp"
#include "fast/long_transform.hpp"
#include "fast/product_body.hpp"
#include "fast/sweeps.hpp"

namespace fast {

namespace {

using simd::vec8;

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
        int m, int p, int q, const Load load, split dst, tile_share share)
    {
        sweep_groups<Inverse, Vt>(m, p, q, load, dst, share);
    }
    template <bool Inverse, class Load, class Store>
    [[gnu::target("avx2,avx512f,avx512vl,avx512dq"), gnu::noinline]] static Store lanes(
        int m, int q, const Load load, const Store store, tile_share share)
    {
        sweep_lanes<Inverse, Vt>(m, q, load, store, share);
        return store;
    }
    template <class Load>
    [[gnu::target("avx2,avx512f,avx512vl,avx512dq"), gnu::noinline]] static void fused(
        int m, int q, const Load load, const pointwise_factor x, split dst, tile_share share)
    {
        sweep_fused<Vt>(m, q, load, x, dst, share);
    }
};

struct sweeps_avx2 {
    using Vt = vec;
    template <bool Inverse, class Load>
    [[gnu::target("avx2"), gnu::noinline]] static void group(int m, int p, int q, const Load load,
                                                             split dst, tile_share share)
    {
        sweep_groups<Inverse, Vt>(m, p, q, load, dst, share);
    }
    template <bool Inverse, class Load, class Store>
    [[gnu::target("avx2"), gnu::noinline]] static Store lanes(int m, int q, const Load load,
                                                             const Store store, tile_share share)
    {
        sweep_lanes<Inverse, Vt>(m, q, load, store, share);
        return store;
    }
    template <class Load>
    [[gnu::target("avx2"), gnu::noinline]] static void fused(int m, int q, const Load load,
                                                             const pointwise_factor x, split dst,
                                                             tile_share share)
    {
        sweep_fused<Vt>(m, q, load, x, dst, share);
    }
};

struct sweeps_portable {
    using Vt = vec;
    template <bool Inverse, class Load>
    [[gnu::noinline]] static void group(int m, int p, int q, const Load load, split dst,
                                        tile_share share)
    {
        sweep_groups<Inverse, Vt>(m, p, q, load, dst, share);
    }
    template <bool Inverse, class Load, class Store>
    [[gnu::noinline]] static Store lanes(int m, int q, const Load load, const Store store,
                                         tile_share share)
    {
        sweep_lanes<Inverse, Vt>(m, q, load, store, share);
        return store;
    }
    template <class Load>
    [[gnu::noinline]] static void fused(int m, int q, const Load load, const pointwise_factor x,
                                        split dst, tile_share share)
    {
        sweep_fused<Vt>(m, q, load, x, dst, share);
    }
};

}  // namespace

// The product without its normalization, and the keeping of a transform,
// in each instruction set: four lanes with AVX2 and in the portable code.
[[gnu::target("avx2")]] rounded_product product_avx2(operand a, operand b, double* out, int n,
                                                     double* work, tile_share share)
{
    return product_body<sweeps_avx2>(a, b, out, n, work, share);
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
                                                                                 double* work,
                                                                                 tile_share share)
{
    return product_body<sweeps_avx512>(a, b, out, n, work, share);
}

rounded_product product_portable(operand a, operand b, double* out, int n, double* work,
                                 tile_share share)
{
    return product_body<sweeps_portable>(a, b, out, n, work, share);
}

[[gnu::target("avx2")]] void keep_avx2(const double* a, int n, int slot, double* work,
                                         tile_share share)
{
    keep_body<sweeps_avx2>(a, n, slot, work, share);
}

[[gnu::target("avx2,avx512f,avx512vl,avx512dq")]] void keep_avx512(const double* a, int n,
                                                                   int slot, double* work,
                                                                   tile_share share)
{
    keep_body<sweeps_avx512>(a, n, slot, work, share);
}

void keep_portable(const double* a, int n, int slot, double* work, tile_share share)
{
    keep_body<sweeps_portable>(a, n, slot, work, share);
}

}  // namespace fast
