// The long transforms as sequences of sweeps (sweep_plan.hpp), on the
// sweeps of one instruction set (Sweeps: product_paths.cpp): the
// forward transform of a real operand, weighted, whole or but for its last
// sweep, and the inverse transform past its first sweep, rounded into out.
#pragma once

#include "bignum/long_number.hpp"
#include "fast/readers.hpp"
#include "fast/rounding.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/sweep_plan.hpp"
#include "fast/sweeps.hpp"

#include <bit>

namespace fast {

// The middle sweeps of a long transform, in place in scratch. In a split,
// each sweep of every part's share runs once the sweep before it has run
// on all of them (the parts meet after each).
template <bool Inverse, class Sweeps>
[[gnu::always_inline]] inline void middle_sweeps(int m, const sweep_plan& plan, split scratch,
                                                 tile_share share)
{
    int p = plan.passes[0];
    for (int s = 1; s < plan.count - 1; ++s) {
        Sweeps::template group<Inverse>(m, p, plan.passes[s], load_split{scratch.re, scratch.im},
                                        scratch, share);
        share.meet();
        p += plan.passes[s];
    }
}

// A long forward transform of the real operand a, weighted, but for its
// last sweep: in place in scratch.
template <class Sweeps, class Weights>
[[gnu::always_inline]] inline void forward_long_start(int m, const sweep_plan& plan,
                                                      const double* a, const Weights& weights,
                                                      split scratch, tile_share share)
{
    Sweeps::template group<false>(m, 0, plan.passes[0], load_weighted_real<Weights>{a, weights},
                                  scratch, share);
    share.meet();
    middle_sweeps<false, Sweeps>(m, plan, scratch, share);
}

// The whole forward transform: its last sweep from scratch into
// final_buffer.
template <class Sweeps, class Weights>
[[gnu::always_inline]] inline void forward_long(int n, const double* a, const Weights& weights,
                                                split scratch, split final_buffer,
                                                tile_share share)
{
    const int m = std::countr_zero(static_cast<unsigned>(n));
    const sweep_plan plan = plan_sweeps(m);
    forward_long_start<Sweeps>(m, plan, a, weights, scratch, share);
    Sweeps::template lanes<false>(m, plan.passes[plan.count - 1],
                                  load_split{scratch.re, scratch.im}, store_split{final_buffer},
                                  share);
    share.meet();
}

// The inverse transform's last sweep, from buffer into a rounding store
// (round_product). It leaves buffer as it was, so it can run twice.
template <class Sweeps>
struct last_inverse_sweep {
    int m;
    int q;
    load_split buffer;
    tile_share share;
    template <class Store>
    [[gnu::always_inline]] Store operator()(const Store& store) const
    {
        return Sweeps::template lanes<true>(m, q, buffer, store, share);
    }
};

// The inverse transform past its first sweep, from buffer (in place) and
// rounded into out.
template <class Sweeps, class Weights>
[[gnu::always_inline]] inline rounded_product inverse_long_end(int n, const sweep_plan& plan,
                                                               split buffer, const Weights& weights,
                                                               double* out, tile_share share)
{
    const int m = std::countr_zero(static_cast<unsigned>(n));
    middle_sweeps<true, Sweeps>(m, plan, buffer, share);
    return round_product<typename Sweeps::Vt>(
        n, weights, out,
        last_inverse_sweep<Sweeps>{m, plan.passes[plan.count - 1], {buffer.re, buffer.im}, share},
        share);
}

}  // namespace fast
