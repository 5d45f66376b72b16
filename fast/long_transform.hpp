// The long transforms as sequences of sweeps (sweep_plan.hpp), on the
// sweeps of one instruction set (Sweeps: instruction_sets.cpp): the
// forward transform of a real operand, weighted, whole or but for its last
// sweep, and the inverse transform past its first sweep, rounded into out.
#pragma once

#include "bignum/long_number.hpp"
#include "fast/readers.hpp"
#include "fast/rounding.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/super_tiles.hpp"
#include "fast/sweep_plan.hpp"
#include "fast/sweeps.hpp"

#include <bit>

namespace fast {

using simd::any_lane;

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

}  // namespace fast
