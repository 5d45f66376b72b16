// How a long transform is cut: the tile shapes, and which passes each sweep
// over the data takes.
//
// Long transforms (from blocked_from on) are cut into tiles of up to
// 2^max_block_passes x tile_columns entries (32 KB) that stay in the
// first-level cache while up to six passes run on them (tiles.hpp); from
// 2^super_from on into super tiles of up to 2^10 x 32 entries (512 KB, in
// the second-level cache) worked in two rounds of such tiles
// (super_tiles.hpp), so that a transform of 2^19 sweeps over its data
// twice instead of nineteen times.
#pragma once

#include "fast/tables.hpp"

#include <algorithm>
#include <bit>

namespace fast {

inline constexpr int blocked_from = 1 << 11;  // 2^10 is faster without tiles
inline constexpr int max_block_passes = 6;
inline constexpr int tile_columns = 32;
inline constexpr int tile_column_bits = std::countr_zero(static_cast<unsigned>(tile_columns));
inline constexpr int max_tile_rows = 1 << max_block_passes;
static_assert(blocked_from == 1 << 11 && max_block_passes == 6 && tile_columns == 32 &&
                  longest_transform <= 1 << 19 && longest_transform >= 1 << 11,
              "the two-sweep plan below is worked out for these figures");

// From 2^super_from on, the sweeps of a long transform run on super tiles
// of up to max_super_rows rows: 2^(half the passes of the longest length,
// rounded up). Only the longest length takes them: at 2^18 three sweeps of
// tiles take four fifths of the time of two of super tiles on one thread
// of the Intel Xeon this is measured on, and on two.
inline constexpr int super_from = 19;
inline constexpr int max_super_rows = 1 << ((longest_transform_passes + 1) / 2);

// Round A's share of a super tile's q passes: as many as a tile holds, but
// at least three left for round B. Sharing by threes and twos keeps the
// rounds of tile passes few (tile_passes): 9 passes as 6 + 3 take three
// rounds of loads and stores, as 5 + 4 four.
constexpr int round_a_passes(int q)
{
    return std::min(max_block_passes, q - 3);
}

// The passes of each sweep of a transform of 2^m entries, in order.
struct sweep_plan {
    int count;
    int passes[8];
};

// The forward transform's sweeps. Up to super_from, as few sweeps of at
// most max_block_passes as the tile allows, the longer ones last; from
// there on two sweeps of super tiles, the first of ceil(m/2) passes. The
// last sweep must leave a group sweep before it at least tile_columns
// values of J, and have at least tile_columns groups itself: with
// 2^11 <= n <= 2^19 every sweep of a forward transform has four to ten
// passes.
sweep_plan plan_sweeps(int m);

// The inverse transform's sweeps: the first takes as many passes as the
// forward's last (the fused sweep, fused_sweep.hpp), the rest again with at
// least tile_column_bits passes last: two to ten passes a sweep.
sweep_plan plan_inverse_sweeps(int m);

}  // namespace fast
