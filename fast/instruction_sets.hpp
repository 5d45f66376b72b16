// The kernels of the fast path, one table per instruction set: the
// product and the keeping of a transform (product_paths.cpp), the batches
// side by side (batch_transform.cpp, batch_normalize.cpp) and the carry
// normalization (normalize.cpp), each compiled once per instruction set in
// the file of its family. The path is chosen once (dispatch.hpp); every
// entry point reaches its kernel through the table of the path in use, so
// that a new path (an AVX-512 normalization, say) is one more row of the
// table in instruction_sets.cpp and the functions it names.
#pragma once

#include "fast/dispatch.hpp"

namespace fast {

// The product's types (product_parts.hpp, tile_share.hpp), declared only:
// the other families' files need not include the product's headers.
struct operand;
struct rounded_product;
struct tile_share;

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

    // Whether the batches run eight lanes (up to
    // fft_batch_eight_lane_max_length), else four.
    bool eight_lane_batches;
    // fft_batch_forward, fft_batch_forward_batch, fft_batch_product and
    // fft_batch_normalize_each (batch.hpp), their tables built.
    void (*batch_forward)(int lanes, const double* a, int stride, int n, double* dst,
                          double* scratch);
    void (*batch_forward_batch)(int lanes, const double* a, int n, double* dst, double* scratch);
    double (*batch_product)(int lanes, const double* x, const double* y, int n, double* out,
                            double* scratch, bool& within);
    void (*batch_normalize)(int lanes, double* const* a, int arrays, int count, bool within);

    // normalize_elements_fast, or with within normalize_elements_fast_within
    // (normalize.hpp).
    void (*normalize)(double* a, int count, bool within);
};

// The rows, one per instruction set (instruction_sets.cpp).
extern const path_kernels portable_kernels;
extern const path_kernels avx2_kernels;
extern const path_kernels avx512_kernels;

// The table of the path simd_path_in_use() names (inline: the short
// normalizations call it for a few elements at a time).
inline const path_kernels& kernels_in_use()
{
    const simd_path path = simd_path_in_use();
    if (path == simd_path::avx512) {
        return avx512_kernels;
    }
    if (path == simd_path::avx2) {
        return avx2_kernels;
    }
    return portable_kernels;
}

// The rows' functions, by family.
rounded_product product_portable(operand a, operand b, double* out, int n, double* work,
                                 tile_share share);
rounded_product product_avx2(operand a, operand b, double* out, int n, double* work,
                             tile_share share);
rounded_product product_avx512(operand a, operand b, double* out, int n, double* work,
                               tile_share share);
void keep_portable(const double* a, int n, int slot, double* work, tile_share share);
void keep_avx2(const double* a, int n, int slot, double* work, tile_share share);
void keep_avx512(const double* a, int n, int slot, double* work, tile_share share);

void batch_forward_portable(int lanes, const double* a, int stride, int n, double* dst,
                            double* scratch);
void batch_forward_avx2(int lanes, const double* a, int stride, int n, double* dst,
                        double* scratch);
void batch_forward_avx512(int lanes, const double* a, int stride, int n, double* dst,
                          double* scratch);
void batch_forward_batch_portable(int lanes, const double* a, int n, double* dst,
                                  double* scratch);
void batch_forward_batch_avx2(int lanes, const double* a, int n, double* dst, double* scratch);
void batch_forward_batch_avx512(int lanes, const double* a, int n, double* dst, double* scratch);
double batch_product_portable(int lanes, const double* x, const double* y, int n, double* out,
                              double* scratch, bool& within);
double batch_product_avx2(int lanes, const double* x, const double* y, int n, double* out,
                          double* scratch, bool& within);
double batch_product_avx512(int lanes, const double* x, const double* y, int n, double* out,
                            double* scratch, bool& within);
void batch_normalize_portable(int lanes, double* const* a, int arrays, int count, bool within);
void batch_normalize_avx2(int lanes, double* const* a, int arrays, int count, bool within);
void batch_normalize_avx512(int lanes, double* const* a, int arrays, int count, bool within);

void normalize_portable(double* a, int count, bool within);
void normalize_avx2(double* a, int count, bool within);

}  // namespace fast
