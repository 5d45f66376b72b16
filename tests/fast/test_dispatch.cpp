// The one choice of instruction path: never automatic, never a path the
// processor lacks, a forced path taken where the processor has it and the
// best one below it where not, automatic again the best of all.
#include "fast/dispatch.hpp"

#include <gtest/gtest.h>

namespace {

simd_path best_available()
{
    if (simd_avx512_available()) {
        return simd_path::avx512;
    }
    return simd_avx2_available() ? simd_path::avx2 : simd_path::portable;
}

TEST(Dispatch, ForcedPathsFallBackToWhatTheProcessorHas)
{
    struct forced {
        simd_path chosen;
        simd_path want;
    };
    const simd_path best = best_available();
    const forced cases[] = {
        {simd_path::automatic, best},
        {simd_path::portable, simd_path::portable},
        {simd_path::avx2, simd_avx2_available() ? simd_path::avx2 : simd_path::portable},
        {simd_path::avx512, best},
    };
    for (const forced& c : cases) {
        set_simd_path(c.chosen);
        EXPECT_EQ(simd_path_in_use(), c.want) << "chosen " << static_cast<int>(c.chosen);
        EXPECT_NE(simd_path_in_use(), simd_path::automatic);
    }
    set_simd_path(simd_path::automatic);
    EXPECT_EQ(simd_path_in_use(), best);
}

TEST(Dispatch, Avx512ImpliesAvx2)
{
    EXPECT_TRUE(!simd_avx512_available() || simd_avx2_available());
}

}  // namespace
