// How a long transform is cut: the tile shapes, and which passes each sweep
// over the data takes.
//
// Long transforms (from blocked_from on) are cut into tiles of up to
// 2^max_block_passes x tile_columns entries (32 KB) that stay in the
// first-level cache while up to six passes run on them (tiles.hpp), so
// that a transform of 2^19 sweeps over its data four times instead of
// nineteen. (Two sweeps of 512 KB tiles in the second-level cache, each
// worked in two rounds of such tiles, took about 15 % longer at 2^19 and
// 25 to 30 % longer at 2^18 on an Intel Xeon, on one thread and on two.)
#pragma once

#include "fast/tables.hpp"

#include <bit>

namespace fast {

inline constexpr int blocked_from = 1 << 11;  // 2^10 is faster without tiles
inline constexpr int max_block_passes = 6;
inline constexpr int tile_columns = 32;
inline constexpr int tile_column_bits = std::countr_zero(static_cast<unsigned>(tile_columns));
inline constexpr int max_tile_rows = 1 << max_block_passes;
static_assert(blocked_from == 1 << 11 && max_block_passes == 6 && tile_columns == 32 &&
                  longest_transform <= 1 << 19 && longest_transform >= 1 << 11,
              "the plans below are worked out for these figures");

// The passes of each sweep of a transform of 2^m entries, in order.
struct sweep_plan {
    int count;
    int passes[8];
};

// The forward transform's sweeps: as few of at most max_block_passes as
// the tile allows, the passes shared as evenly as they go, the longer
// sweeps last. The last sweep must leave a group sweep before it at least
// tile_columns values of J, and have at least tile_columns groups itself:
// with 2^11 <= n <= 2^19 every sweep of a forward transform has four to
// six passes.
sweep_plan plan_sweeps(int m);

// The inverse transform's sweeps: the first takes as many passes as the
// forward's last (the fused sweep, fused_sweep.hpp), the rest again as few
// as the tile allows, the last with at least tile_column_bits passes and
// the others shared evenly, the longer ones later: two to six passes a
// sweep.
sweep_plan plan_inverse_sweeps(int m);

}  // namespace fast
