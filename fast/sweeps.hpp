// The sweeps of a long transform over the data in tiles of the first-level
// cache (tiles.hpp): a group sweep (passes p .. p + q - 1, in place) and a
// lane sweep (the last q passes, from the in-place order into the natural
// one), each reading through a reader and writing through a store
// (readers.hpp, rounding.hpp), fetching the next tile's lines ahead.
#pragma once

#include "fast/readers.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/sweep_plan.hpp"
#include "fast/tile_share.hpp"
#include "fast/tiles.hpp"

namespace fast {

using simd::transpose;

// Passes p .. p + q - 1 of a length-2^m transform in group tiles, in place:
// from load into dst at the same positions (a tile reads all its inputs
// before it writes). While a tile is read, the rows of the next one are
// fetched ahead: each row is a stream of its own, too many for the
// processor to foresee. The part works the tiles it claims, each run in
// order of block and columns.
template <bool Inverse, class Vt, class Load>
[[gnu::always_inline]] inline void sweep_groups(int m, int p, int q, const Load& load, split dst,
                                                tile_share share)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    const int span = 1 << (m - p - q);  // values of J
    const int rows = 1 << q;
    const int blocks = 1 << p;
    const int tiles_per_block = span / tile_columns;
    tile<Vt> t;
    claimed_tiles claimed(share, blocks * tiles_per_block);
    for (int index; claimed.next(index);) {
        const int block = index / tiles_per_block;
        const int j0 = index % tiles_per_block * tile_columns;
        const group_twiddles<Inverse> tw{p, reverse_bits(block, p)};
        const int base = block << (m - p);
        const int ahead = base + j0 + tile_columns;  // the next tile's first row
        const bool fetch = block + 1 < blocks || j0 + tile_columns < span;
        for (int r = 0; r < rows; ++r) {
            if (fetch) {
                const int row_ahead = j0 + tile_columns < span ? ahead + r * span
                                                               : base + (1 << (m - p)) + r * span;
                for (int c = 0; c < tile_columns; c += 8) {
                    load.prefetch(row_ahead + c);
                }
            }
            for (int v = 0; v < V; ++v) {
                load.get(base + r * span + j0 + L * v, t.re[r * V + v], t.im[r * V + v]);
            }
        }
        tile_passes(t.re, t.im, q, tw);
        for (int r = 0; r < rows; ++r) {
            const int at = base + r * span + j0;
            for (int v = 0; v < V; ++v) {
                store_vec(dst.re + at + L * v, t.re[r * V + v]);
                store_vec(dst.im + at + L * v, t.im[r * V + v]);
            }
        }
    }
}

// The rows of the lane tile of groups first .. first + 31 in the last q
// passes of a transform (passes p .. p + q - 1): group I's 2^q entries lie
// consecutively at block reverse(I), and 4 x 4 (or 8 x 8) transposes turn
// them into rows, row r in re[r * V ..], im[r * V ..]. The blocks are read
// four at a time from start to end: the 32 blocks of a tile lie at a
// power-of-two stride, on the same cache sets, and reading all of them a
// few entries at a time keeps more of their lines in use than the sets
// hold.
template <class Vt, class Load>
[[gnu::always_inline]] inline void read_lane_rows(int p, int q, int first, const Load& load,
                                                  Vt* __restrict re, Vt* __restrict im)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    int block[tile_columns];
    for (int c = 0; c < tile_columns; ++c) {
        block[c] = reverse_bits(first + c, p);
    }
    for (int v = 0; v < V; ++v) {
        for (int r = 0; r < (1 << q); r += L) {
            Vt xr[L], xi[L];
            for (int c = 0; c < L; ++c) {
                load.get((block[L * v + c] << q) + r, xr[c], xi[c]);
            }
            transpose(xr);
            transpose(xi);
            for (int c = 0; c < L; ++c) {
                re[(r + c) * V + v] = xr[c];
                im[(r + c) * V + v] = xi[c];
            }
        }
    }
}

// The last q passes of a length-2^m transform (J has no bits left) in lane
// tiles, from the in-place order into the natural one: the tile of groups
// first .. first + 31 (read_lane_rows) runs the q passes, and its row r goes
// to the natural positions reverse(r) * 2^p + I. From 2^lane_fetch_from on
// the lines a tile stores are fetched one tile ahead: the output no longer
// stays in the second-level cache, and the end of an inverse transform
// (rounded stores, weights) takes about a tenth less at 2^16 and 2^17;
// below, the fetches cost more than they save.
constexpr int lane_fetch_from = 15;

template <bool Inverse, class Vt, class Load, class Store>
[[gnu::always_inline]] inline void sweep_lanes(int m, int q, const Load& load, const Store& store,
                                               tile_share share)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    const int p = m - q;
    const int rows = 1 << q;
    const int out_stride = 1 << p;
    const int tiles = (1 << p) / tile_columns;
    tile<Vt> t;
    claimed_tiles claimed(share, tiles);
    for (int index; claimed.next(index);) {
        const int first = index * tile_columns;
        read_lane_rows(p, q, first, load, t.re, t.im);
        tile_passes(t.re, t.im, q, lane_twiddles<Inverse>{p, first});
        // Each row fetches ahead what the same row of the next tile stores
        // (the next 32 entries of its destination).
        const bool fetch = m >= lane_fetch_from && first + tile_columns < (1 << p);
        for (int r = 0; r < rows; ++r) {
            const int at = reverse_bits(r, q) * out_stride + first;
            if (fetch) {
                for (int c = 0; c < tile_columns; c += 8) {
                    store.prefetch(at + tile_columns + c);
                }
            }
            for (int v = 0; v < V; ++v) {
                store.put(at + L * v, t.re[r * V + v], t.im[r * V + v]);
            }
        }
    }
}

}  // namespace fast
