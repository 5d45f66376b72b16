#include "fast/instruction_sets.hpp"

namespace fast {

constexpr path_kernels portable_kernels{
    .product = product_portable,
    .keep = keep_portable,
    .eight_lane_batches = false,
    .batch_forward = batch_forward_portable,
    .batch_forward_batch = batch_forward_batch_portable,
    .batch_product = batch_product_portable,
    .batch_normalize = batch_normalize_portable,
    .normalize = normalize_portable,
};

constexpr path_kernels avx2_kernels{
    .product = product_avx2,
    .keep = keep_avx2,
    .eight_lane_batches = false,
    .batch_forward = batch_forward_avx2,
    .batch_forward_batch = batch_forward_batch_avx2,
    .batch_product = batch_product_avx2,
    .batch_normalize = batch_normalize_avx2,
    .normalize = normalize_avx2,
};

// The normalization runs the AVX2 kernel (four lanes, AVX2 encoding): its
// chunks fill four-lane vectors. The same code in the AVX-512 encoding
// measured about 4 % faster a normalization, 0.3 % of a whole run, and an
// eight-lane kernel 3 to 40 % slower (its transposes cost more).
constexpr path_kernels avx512_kernels{
    .product = product_avx512,
    .keep = keep_avx512,
    .eight_lane_batches = true,
    .batch_forward = batch_forward_avx512,
    .batch_forward_batch = batch_forward_batch_avx512,
    .batch_product = batch_product_avx512,
    .batch_normalize = batch_normalize_avx512,
    .normalize = normalize_avx2,
};

}  // namespace fast
