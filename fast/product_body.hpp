// A product and the keeping of a transform on the sweeps of one
// instruction set (Sweeps: product_paths.cpp), without the
// normalization: the short transforms below blocked_from, and from there on
// the long ones, whose middle is the fused sweep.
#pragma once

#include "bignum/long_number.hpp"
#include "fast/fused_sweep.hpp"
#include "fast/long_transform.hpp"
#include "fast/pass_pairs.hpp"
#include "fast/readers.hpp"
#include "fast/rounding.hpp"
#include "fast/short_transform.hpp"
#include "fast/sweep_plan.hpp"
#include "fast/tables.hpp"
#include "fast/work_layout.hpp"

#include <bit>

namespace fast {

// A long product. Buffers: A and the scratch S in work, moved to its first
// cache-line boundary (4n + 7 doubles of the 6n). One operand's transform
// is made whole into A (or read from its slot); the other one's stops
// before its last sweep, in S, and sweep_fused finishes it, multiplies and
// starts the inverse in A. Where both transforms are kept, the inverse's
// first sweep reads them from their slots into S instead.
//
// In sweeps over the data at 2^18: 8 for a product of two fresh operands
// (3 + 2 + the fused one + 2), 5 with one kept transform, 3 with both, and
// 3 for a keep. Keeping an operand's transform as the fused sweep finishes
// it would save at most one sweep over keep_transform beforehand (3 + 5
// against 3 + 2 + 1 + 2 where the other operand is fresh, 3 + 3 against
// 2 + 1 + 2 where it is kept), and measured nothing in whole runs. Nor did
// finishing both fresh operands in the fused sweep, two tiles side by
// side, which made such products 2 to 4 % faster: most long products of a
// run have a kept operand.
template <class Sweeps, class Weights>
[[gnu::always_inline]] inline rounded_product product_long(operand a, operand b, double* out,
                                                           int n, double* work,
                                                           const Weights& weights, tile_share share)
{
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
                                     load_product{x.re, x.im, y.re, y.im}, scratch, share);
        share.meet();
        return inverse_long_end<Sweeps>(n, inverse_plan, scratch, weights, out, share);
    }
    const sweep_plan plan = plan_sweeps(m);
    const load_split last{scratch.re, scratch.im};
    const int q = plan.passes[plan.count - 1];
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
            forward_long<Sweeps>(n, a.elements, weights, scratch, own, share);
        }
    }
    forward_long_start<Sweeps>(m, plan, fresh.elements, weights, scratch, share);
    Sweeps::fused(m, q, last, factor, own, share);
    share.meet();
    return inverse_long_end<Sweeps>(n, inverse_plan, own, weights, out, share);
}

// The product without its normalization. work: A (first operand's
// transform), B (second operand's) and T (spare), 2n doubles each; a kept
// transform is read from its slot instead of A or B. The short transforms
// are never split: share is one part there.
template <class Sweeps>
[[gnu::always_inline]] inline rounded_product product_body(operand a, operand b, double* out,
                                                           int n, double* work, tile_share share)
{
    if (n >= blocked_from) {
        // (No lambda here: it would not take on the instruction set of the
        // function this is inlined into.)
        if (n == longest_transform / 2) {
            return product_long<Sweeps>(a, b, out, n, work, odd_weights{}, share);
        }
        return product_long<Sweeps>(a, b, out, n, work, contiguous_weight_reader{weights_of(n)},
                                    share);
    }
    const split first{work, work + n};
    const split second{work + 2 * n, work + 3 * n};
    const split spare{work + 4 * n, work + 5 * n};
    const complex_table w = weights_of(n);

    const split x = a.slot >= 0 ? kept_split(work, n, a.slot) : first;
    if (a.slot < 0) {
        transform<false>(n, load_weighted_real_short{a.elements, w.re, w.im}, x, spare);
    }
    // A squaring's two transforms are the same numbers: make them once.
    split y = x;
    if (!same_transform(a, b)) {
        y = b.slot >= 0 ? kept_split(work, n, b.slot) : second;
        if (b.slot < 0) {
            transform<false>(n, load_weighted_real_short{b.elements, w.re, w.im}, y, spare);
        }
    }

    // The inverse's first sweep reads both transforms, so it must write into
    // the spare buffer; the first operand's buffer is free after it (or
    // unused, when that transform was kept).
    const bool first_into_final = pass_pairs_of(n).into_final(0);
    const split final_buffer = first_into_final ? spare : first;
    const split other = first_into_final ? first : spare;
    transform<true>(n, load_product{x.re, x.im, y.re, y.im}, final_buffer, other);
    return finish(n, final_buffer, out);
}

// The forward transform of a, kept in its slot.
template <class Sweeps>
[[gnu::always_inline]] inline void keep_body(const double* a, int n, int slot, double* work,
                                             tile_share share)
{
    const split kept = kept_split(work, n, slot);
    if (n >= blocked_from) {
        double* const aligned = aligned_start(work);
        const split scratch{aligned + 2 * n, aligned + 3 * n};
        if (n == longest_transform / 2) {
            forward_long<Sweeps>(n, a, odd_weights{}, scratch, kept, share);
        } else {
            forward_long<Sweeps>(n, a, contiguous_weight_reader{weights_of(n)}, scratch, kept,
                                 share);
        }
        return;
    }
    const complex_table w = weights_of(n);
    transform<false>(n, load_weighted_real_short{a, w.re, w.im}, kept, split{work + 4 * n, work + 5 * n});
}

}  // namespace fast
