// The fast product and the keeping of a transform, compiled once per
// instruction set (instruction_sets.cpp): the products without their
// normalization (long_product.cpp adds it).
#pragma once

#include "fast/dispatch.hpp"
#include "fast/product_parts.hpp"
#include "fast/tile_share.hpp"

namespace fast {

// The kernels of one instruction path.
struct path_kernels {
    // out[0..2n-1] = a * b rounded, before the normalization; work as
    // mul_elements_fft_fast, a kept operand's slot existing at length n.
    // In a split of a long transform (n from blocked_from on), each part
    // calls it with its share, and all get the same result.
    rounded_product (*product)(operand a, operand b, double* out, int n, double* work,
                               tile_share share);
    // The forward transform of a kept in slot (existing at length n) of
    // work, shared likewise.
    void (*keep)(const double* a, int n, int slot, double* work, tile_share share);
};

const path_kernels& kernels_on(simd_path path);

}  // namespace fast
