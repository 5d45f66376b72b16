// The fast product's entry points (fft_fast.hpp), short and long products
// alike: the fast path where the tables allow it
// at length n, else the reference; the product on the instruction path in
// use, then the normalization; the kept transforms' slots checked here.
#include "fast/fft_fast.hpp"

#include "bignum/long_number.hpp"
#include "fast/instruction_sets.hpp"
#include "fast/product_parts.hpp"
#include "fast/tables.hpp"
#include "fast/tile_share.hpp"
#include "fast/work_layout.hpp"
#include "reference/fft_product.hpp"
#include "threads/pool.hpp"

namespace {

using fast::operand;
using fast::rounded_product;
using fast::tile_share;

// kernel(share) on every part of a split from split_from (threads/pool.hpp)
// on, else once here with the whole of the tiles.
template <class Kernel>
void on_tiles(int n, const Kernel& kernel)
{
    if (n >= split_from) {
        run_split([&](int part, int parts) { kernel(tile_share{part, parts}); });
    } else {
        kernel(tile_share{});
    }
}

// The transforms, then the normalization, on the path in use.
double product(operand a, operand b, double* out, int n, double* work)
{
    const fast::path_kernels& kernels = fast::kernels_in_use();
    rounded_product r{};
    on_tiles(n, [&](tile_share share) {
        // Every part returns the same.
        const rounded_product mine = kernels.product(a, b, out, n, work, share);
        if (share.part == 0) {
            r = mine;
        }
    });
    kernels.normalize(out, 2 * n, r.within);
    return r.error;
}

// slot where the work area has it at length n; any other number (a slot
// past those that fit there, a negative one) as fft_fast_no_slot. A keep into such a slot then does nothing and a
// product makes that transform afresh from the operand's elements: a wrong
// slot costs time, never a write outside the work area.
int slot_in_range(int slot, int n, int work_doubles)
{
    return slot >= 0 && slot < fft_fast_kept_slots(n, work_doubles) ? slot : fft_fast_no_slot;
}

}  // namespace

double mul_elements_fft_fast(const double* a, const double* b, double* out, int n, double* work)
{
    if (!fast::tables_ready(n)) {
        return mul_elements_fft_reference(a, b, out, n, work);
    }
    return product({a, fft_fast_no_slot}, {b, fft_fast_no_slot}, out, n, work);
}

int fft_fast_max_length()
{
    return fast::longest_transform;
}

int fft_fast_kept_slots(int n, int work_doubles)
{
    return fast::slots_at(n, work_doubles);
}

void fft_fast_keep_transform(const double* a, int n, int slot, double* work, int work_doubles)
{
    if (!fast::tables_ready(n) || slot_in_range(slot, n, work_doubles) == fft_fast_no_slot) {
        return;
    }
    const fast::path_kernels& kernels = fast::kernels_in_use();
    on_tiles(n, [&](tile_share share) { kernels.keep(a, n, slot, work, share); });
}

double mul_elements_fft_fast_kept(const double* a, int a_slot, const double* b, int b_slot,
                                  double* out, int n, double* work, int work_doubles)
{
    if (!fast::tables_ready(n)) {
        return mul_elements_fft_reference(a, b, out, n, work);
    }
    return product({a, slot_in_range(a_slot, n, work_doubles)},
                   {b, slot_in_range(b_slot, n, work_doubles)}, out, n, work);
}
