// The pass plan of the transforms that run whole arrays pass by pass, the
// short ones (short_transform.hpp) and the side-by-side batches
// (batch_transform.cpp): of the log2 n radix-2 passes of a length-n
// transform, one pass alone first if their count is odd, then two at a
// time. Each step writes out of place, into one of two buffers in turn, so
// that the last step lands in the transform's final buffer.
#pragma once

#include <bit>

namespace fast {

struct pass_pairs {
    int passes;         // log2 n
    int steps;          // the passes two at a time, the odd one alone
    bool single_first;  // an odd count of passes: step 0 is one pass

    // The passes step s takes: 1 or 2.
    [[nodiscard]] constexpr int passes_of(int s) const
    {
        return s == 0 && single_first ? 1 : 2;
    }
    // The first pass step s takes.
    [[nodiscard]] constexpr int first_pass(int s) const
    {
        if (s == 0) {
            return 0;
        }
        return single_first ? 2 * s - 1 : 2 * s;
    }
    // Whether step s writes into the final buffer (else into the spare
    // one, and reads from the final one).
    [[nodiscard]] constexpr bool into_final(int s) const
    {
        return (steps - 1 - s) % 2 == 0;
    }
};

constexpr pass_pairs pass_pairs_of(int n)
{
    const int passes = std::countr_zero(static_cast<unsigned>(n));
    return {passes, (passes + 1) / 2, passes % 2 != 0};
}

}  // namespace fast
