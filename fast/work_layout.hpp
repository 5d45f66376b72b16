// How a product uses its work area: the buffers of a product of length n
// from the area's first cache-line boundary, and past them the slots of the
// kept transforms (and, where a long product of two fresh operands
// finishes both transforms in one sweep, a third buffer before the slots).
#pragma once

#include "bignum/long_number.hpp"
#include "fast/fft_fast.hpp"
#include "fast/readers.hpp"
#include "fast/sweep_plan.hpp"

#include <bit>
#include <cstdint>

namespace fast {

// An operand of a product: its elements, and the slot of the work area
// that holds its forward transform (fft_fast_no_slot: none, made here).
struct operand {
    const double* elements;
    int slot;
};

// Two operands with the same transform: the same array (a squaring) or the
// same kept transform.
inline bool same_transform(operand a, operand b)
{
    return a.elements == b.elements || (a.slot >= 0 && a.slot == b.slot);
}

inline double* aligned_start(double* work)
{
    const auto address = reinterpret_cast<std::uintptr_t>(work);
    return work + ((64 - address % 64) % 64) / sizeof(double);
}

// Kept transforms lie past what a product of length n uses of the work area:
// the 4n doubles of the long path, the 6n of the short one, counted from the
// work area's first cache-line boundary.
inline int kept_base(int n)
{
    return n >= blocked_from ? 4 * n : 6 * n;
}

inline split kept_split(double* work, int n, int slot)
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
inline bool fuses_both(int n)
{
    if (n < blocked_from || n >= longest_transform) {
        return false;
    }
    const sweep_plan plan = plan_sweeps(std::countr_zero(static_cast<unsigned>(n)));
    const int q = plan.passes[plan.count - 1];  // the fused sweep's passes
    return q > max_block_passes && (2 << q) <= max_super_rows;
}

// The slots that fit at length n, after the third buffer where there is
// one.
inline int slots_at(int n)
{
    constexpr int work_doubles = 6 * array_elements;
    constexpr int alignment_doubles = 7;
    const int room = fuses_both(n) ? 2 * n : 0;
    return (work_doubles - alignment_doubles - kept_base(n) - room) / (2 * n);
}

inline split third_buffer(double* work, int n)
{
    return kept_split(work, n, slots_at(n));
}

}  // namespace fast
