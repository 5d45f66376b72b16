// Sweeps of more passes than a tile holds, for the transforms past the
// second-level cache: a super tile of 2^q rows of tile_columns entries (up
// to 512 KB, which stays in that cache) takes the q = q1 + q2 passes in two
// rounds of tiles. Row r of the super tile reads (X, Y), X its top q1 bits:
// round A runs passes p .. p + q1 - 1 on the tiles of the rows (X, Y) with
// Y fixed, round B the other q2 on the tiles of the consecutive rows (X, Y)
// with X fixed. After round A the rows of a tile of round B are in place as
// a sweep from p + q1 on would find them: the block of round B is the
// block of the super tile followed by X, and its group index is the super
// tile's with reverse(X) above it. So a transform sweeps over its data
// twice, whatever its length.
#pragma once

#include "fast/readers.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/sweep_plan.hpp"
#include "fast/sweeps.hpp"
#include "fast/tiles.hpp"

namespace fast {

template <class Vt>
struct super_tile {
    Vt re[max_super_rows * tile_vectors<Vt>];
    Vt im[max_super_rows * tile_vectors<Vt>];
};

// The super tile, shared by the four- and the eight-lane code: 512 KB, one
// per thread.
union shared_super_tile {
    super_tile<simd::vec4> four_lanes;
    super_tile<simd::vec8> eight_lanes;
};
extern thread_local shared_super_tile super_storage;  // instruction_sets.cpp

template <class Vt>
[[gnu::always_inline]] inline super_tile<Vt>& super_tile_of()
{
    if constexpr (lanes_of<Vt> == 8) {
        return super_storage.eight_lanes;
    } else {
        return super_storage.four_lanes;
    }
}

// Round A on the rows a super tile (re, im) already holds (the lane
// sweep's), each tile copied out and back.
template <class Twiddles, class Vt>
[[gnu::always_inline]] inline void super_round_a(int q1, int q2, const Twiddles& tw,
                                                 Vt* __restrict re, Vt* __restrict im, tile<Vt>& t)
{
    constexpr int V = tile_vectors<Vt>;
    for (int y = 0; y < (1 << q2); ++y) {
        for (int x = 0; x < (1 << q1); ++x) {
            const int row = (x << q2) | y;
            for (int v = 0; v < V; ++v) {
                t.re[x * V + v] = re[row * V + v];
                t.im[x * V + v] = im[row * V + v];
            }
        }
        tile_passes(t.re, t.im, q1, tw);
        for (int x = 0; x < (1 << q1); ++x) {
            const int row = (x << q2) | y;
            for (int v = 0; v < V; ++v) {
                re[row * V + v] = t.re[x * V + v];
                im[row * V + v] = t.im[x * V + v];
            }
        }
    }
}

// Fetches ahead the lines that tile x of round B of a super sweep whose
// outputs lie at natural positions stores into: its 2^q2 rows of
// tile_columns entries, row y at first + ((x << q2) | y) * span.
[[gnu::always_inline]] inline void fetch_store_rows(split dst, int first, int span, int x, int q2)
{
    for (int y = 0; y < (1 << q2); ++y) {
        const int at = first + ((x << q2) | y) * span;
        for (int c = 0; c < tile_columns; c += 8) {
            fetch_ahead(dst.re + at + c);
            fetch_ahead(dst.im + at + c);
        }
    }
}

// Passes p .. p + q - 1 (q above max_block_passes) in group super tiles, in
// place as sweep_groups: round A reads its tiles straight from load, round
// B writes its tiles straight into dst. While a tile of round A runs, the
// rows of the next one are fetched ahead.
template <bool Inverse, class Vt, class Load>
[[gnu::always_inline]] inline void sweep_groups_super(int m, int p, int q, const Load& load,
                                                      split dst, tile_share share)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    const int q1 = round_a_passes(q);
    const int q2 = q - q1;
    const int span = 1 << (m - p - q);  // values of J
    const int blocks = 1 << p;
    const int tiles_per_block = span / tile_columns;
    const int own_first = share.begin(blocks * tiles_per_block);
    const int own_end = share.end(blocks * tiles_per_block);
    super_tile<Vt>& super = super_tile_of<Vt>();
    tile<Vt> t;
    for (int block = own_first / tiles_per_block; block * tiles_per_block < own_end; ++block) {
        const int group = reverse_bits(block, p);
        const int base = block << (m - p);
        const int tile_first = std::max(own_first - block * tiles_per_block, 0);
        const int tile_end = std::min(own_end - block * tiles_per_block, tiles_per_block);
        for (int j0 = tile_first * tile_columns; j0 < tile_end * tile_columns; j0 += tile_columns) {
            for (int y = 0; y < (1 << q2); ++y) {
                // The next tile's first row: the next y, else the next
                // columns, else the next block (none after the last).
                int ahead = base + (y + 1) * span + j0;
                if (y + 1 == (1 << q2)) {
                    ahead = j0 + tile_columns < span ? base + j0 + tile_columns
                                                     : base + (1 << (m - p));
                }
                const bool fetch = ahead < (blocks << (m - p));
                for (int x = 0; x < (1 << q1); ++x) {
                    const int offset = (x << q2) * span;
                    if (fetch) {
                        for (int c = 0; c < tile_columns; c += 8) {
                            load.prefetch(ahead + offset + c);
                        }
                    }
                    const int at = base + offset + y * span + j0;
                    for (int v = 0; v < V; ++v) {
                        load.get(at + L * v, t.re[x * V + v], t.im[x * V + v]);
                    }
                }
                tile_passes(t.re, t.im, q1, group_twiddles<Inverse>{p, group});
                for (int x = 0; x < (1 << q1); ++x) {
                    const int row = (x << q2) | y;
                    for (int v = 0; v < V; ++v) {
                        super.re[row * V + v] = t.re[x * V + v];
                        super.im[row * V + v] = t.im[x * V + v];
                    }
                }
            }
            for (int x = 0; x < (1 << q1); ++x) {
                Vt* const re = super.re + (x << q2) * V;
                Vt* const im = super.im + (x << q2) * V;
                // The lines the next tile stores into are fetched while
                // this one has its passes: a store to a line in no cache
                // waits for it.
                if (x + 1 < (1 << q1)) {
                    fetch_store_rows(dst, base + j0, span, x + 1, q2);
                }
                tile_passes(re, im, q2,
                            group_twiddles<Inverse>{p + q1, group + (reverse_bits(x, q1) << p)});
                for (int y = 0; y < (1 << q2); ++y) {
                    const int at = base + ((x << q2) | y) * span + j0;
                    for (int v = 0; v < V; ++v) {
                        store_vec(dst.re + at + L * v, re[y * V + v]);
                        store_vec(dst.im + at + L * v, im[y * V + v]);
                    }
                }
            }
        }
    }
}

// The last q passes (q above max_block_passes) in lane super tiles, as
// sweep_lanes: the groups' blocks are read into the super tile, round A
// runs there, and round B stores each row at its natural positions.
template <bool Inverse, class Vt, class Load, class Store>
[[gnu::always_inline]] inline void sweep_lanes_super(int m, int q, const Load& load,
                                                     const Store& store, tile_share share)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    const int p = m - q;
    const int q1 = round_a_passes(q);
    const int q2 = q - q1;
    const int out_stride = 1 << p;
    const int tiles = (1 << p) / tile_columns;
    super_tile<Vt>& super = super_tile_of<Vt>();
    tile<Vt> t;
    for (int first = share.begin(tiles) * tile_columns; first < share.end(tiles) * tile_columns;
         first += tile_columns) {
        read_lane_rows(p, q, first, load, super.re, super.im);
        super_round_a(q1, q2, lane_twiddles<Inverse>{p, first}, super.re, super.im, t);
        auto round_b_twiddles = [&](int x) {
            return lane_twiddles<Inverse>{p + q1, first + (reverse_bits(x, q1) << p)};
        };
        for (int x = 0; x < (1 << q1); ++x) {
            // Each tile of round B has twiddles of its own, and its rows go
            // to scattered places: what they read there is fetched one tile
            // ahead.
            if (x + 1 < (1 << q1)) {
                round_b_twiddles(x + 1).prefetch(q2);
                for (int y = 0; y < (1 << q2); ++y) {
                    const int at = reverse_bits(((x + 1) << q2) | y, q) * out_stride + first;
                    for (int c = 0; c < tile_columns; c += 8) {
                        store.prefetch(at + c);
                    }
                }
            }
            Vt* const re = super.re + (x << q2) * V;
            Vt* const im = super.im + (x << q2) * V;
            tile_passes(re, im, q2, round_b_twiddles(x));
            for (int y = 0; y < (1 << q2); ++y) {
                const int at = reverse_bits((x << q2) | y, q) * out_stride + first;
                for (int v = 0; v < V; ++v) {
                    store.put(at + L * v, re[y * V + v], im[y * V + v]);
                }
            }
        }
    }
}

}  // namespace fast
