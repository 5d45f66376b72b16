// The middle of a long product in one sweep over the data: the last passes
// of the second operand's forward transform, the pointwise product with the
// first operand's transform, and the first passes of the inverse transform,
// while the tile stays in the cache.
#pragma once

#include "fast/butterfly.hpp"
#include "fast/readers.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/sweep_plan.hpp"
#include "fast/sweeps.hpp"
#include "fast/tiles.hpp"

namespace fast {

// The other factor of the pointwise product in the fused sweep: the first
// operand's transform x in natural order, or, for a squaring, the entry
// itself. Entry f of the second operand's transform times entry g of x, in
// the reference's order (as load_product; the product is the same double
// whichever operand is called the first, since a product and a sum of two
// doubles do not depend on the order of their terms).
struct pointwise_factor {
    split x;
    bool square;
    template <class Vt>
    [[gnu::always_inline]] void times(int p, Vt fr, Vt fi, Vt& re, Vt& im) const
    {
        Vt ar = fr;
        Vt ai = fi;
        if (!square) {
            ar = load_vec<Vt>(x.re + p);
            ai = load_vec<Vt>(x.im + p);
        }
        pointwise_product(fr, fi, ar, ai, re, im);
    }
    [[gnu::always_inline]] void prefetch(int p) const
    {
        if (!square) {
            fetch_ahead(x.re + p);
            fetch_ahead(x.im + p);
        }
    }
    // Whether the factor reads dst's entries (and so fetches their lines).
    [[gnu::always_inline]] bool reads(split dst) const
    {
        return !square && x.re == dst.re;
    }
};

// Rows r and reverse(r) of a tile of the second operand's forward
// transform (tile_columns entries each, at natural positions at_r and
// at_reverse) multiplied by x there and exchanged: afterwards row r holds
// the product at at_r. r may be its own reverse.
template <class Vt>
[[gnu::always_inline]] inline void multiply_and_exchange(Vt* __restrict re, Vt* __restrict im,
                                                         int r, int reverse, int at_r,
                                                         int at_reverse, const pointwise_factor& x)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    for (int v = 0; v < V; ++v) {
        const int e = r * V + v;
        const int f = reverse * V + v;
        Vt er, ei, fr, fi;
        x.times(at_reverse + L * v, re[e], im[e], fr, fi);
        x.times(at_r + L * v, re[f], im[f], er, ei);
        re[e] = er;
        im[e] = ei;
        re[f] = fr;
        im[f] = fi;
    }
}

// The middle of a long product in one sweep over the data: the last q
// passes of the second operand's forward transform (lane tiles, as
// sweep_lanes, from load), the pointwise product with the first operand's
// transform, and the first q passes of the inverse transform (group tiles
// at p = 0, as sweep_groups), while the tile stays in the first-level
// cache. Both kinds of tile cover the same entries: the forward's lane tile
// of groups first .. first + 31 ends at the natural positions
// R * 2^(m-q) + first + c, which are the rows R of the inverse's group tile
// of J = first .. first + 31 (its rows are 2^(m-q) apart). Row r of the
// forward's tile is row reverse(r) of the inverse's, so the rows are
// multiplied and exchanged in pairs, in place. The inverse's outputs go to
// the same positions of dst, which may be x itself: a tile reads x only
// where it writes, and reads before it writes.
template <class Vt, class Load>
[[gnu::always_inline]] inline void sweep_fused(int m, int q, const Load& load,
                                               const pointwise_factor& x, split dst,
                                               tile_share share)
{
    constexpr int V = tile_vectors<Vt>;
    constexpr int L = lanes_of<Vt>;
    const int p = m - q;
    const int rows = 1 << q;
    const int span = 1 << p;
    const int tiles = span / tile_columns;
    tile<Vt> t;
    claimed_tiles claimed(share, tiles);
    for (int index; claimed.next(index);) {
        const int first = index * tile_columns;
        read_lane_rows(p, q, first, load, t.re, t.im);
        tile_passes(t.re, t.im, q, lane_twiddles<false>{p, first});
        for (int r = 0; r < rows; ++r) {
            const int reverse = reverse_bits(r, q);
            if (first + tile_columns < span) {
                for (int c = 0; c < tile_columns; c += 8) {
                    x.prefetch(r * span + first + tile_columns + c);
                }
            }
            if (reverse >= r) {
                multiply_and_exchange(t.re, t.im, r, reverse, r * span + first,
                                      reverse * span + first, x);
            }
        }
        tile_passes(t.re, t.im, q, group_twiddles<true>{0, 0});
        for (int r = 0; r < rows; ++r) {
            const int at = r * span + first;
            for (int v = 0; v < V; ++v) {
                store_vec(dst.re + at + L * v, t.re[r * V + v]);
                store_vec(dst.im + at + L * v, t.im[r * V + v]);
            }
        }
    }
}

}  // namespace fast
