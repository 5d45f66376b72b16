// How a product uses its work area: the buffers of a product of length n
// from the area's first cache-line boundary, and past them the slots of the
// kept transforms.
#pragma once

#include "bignum/long_number.hpp"
#include "fast/fft_fast.hpp"
#include "fast/product_parts.hpp"
#include "fast/sweep_plan.hpp"

#include <bit>
#include <cstdint>

namespace fast {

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

// The slots that fit at length n in a work area of work_doubles doubles.
inline int slots_at(int n, int work_doubles)
{
    constexpr int alignment_doubles = 7;
    const int room = work_doubles - alignment_doubles - kept_base(n);
    return room < 0 ? 0 : room / (2 * n);
}

}  // namespace fast
