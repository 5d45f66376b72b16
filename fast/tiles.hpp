// The tile kernels of the long transforms: q passes of the literal
// transform run in place on a tile of 2^q rows of tile_columns entries,
// three passes at a time (the radix-8 step) or two (the radix-4 step).
//
// The literal transform, pass by pass: a length n = 2^m transform runs
// passes t = 0 .. m - 1 with a = n/2^(t+1) and b = 2^t. Butterfly (i, j),
// i < b, j < a, takes its lower member from entry 2a*i + j and its upper
// member from entry 2a*i + j + a, multiplies the lower one by the twiddle of
// group i and writes the difference to entry a*i + j and the sum to entry
// a*i + j + n/2. Written in bits, the input index of pass t is (i: t bits,
// s: 1 bit, j: m - t - 1 bits) and the output index is (s, i, j): each pass
// moves its bit s to the top, and the next pass's group index is (s, i).
//
// Over passes p .. p + q - 1 the index reads (I: p bits, s_p, s_p+1, ...,
// s_p+q-1, J: m - p - q bits) on input and (s_p+q-1, ..., s_p, I, J) on
// output, so for fixed I and J the 2^q inputs at stride 2^(m-p-q) form an
// independent 2^q-point transform whose outputs land at stride n/2^q, and
// consecutive J stay consecutive on both sides. Pass p + k of the block
// meets the group index I + 2^p * g, g being the bits s_p .. s_p+k-1 with
// s_p the lowest. Every butterfly keeps its own twiddle and the literal
// order of operations.
//
// A tile: row r holds the entries whose bits s_p .. s_p+q-1 read r, s_p its
// highest bit; its columns are 32 consecutive J for one I (group tiles), or,
// in the last sweep where J has no bits left, 32 consecutive I (lane tiles,
// each lane with its own twiddles). The q passes run in place on the tile;
// afterwards row r belongs at output row reverse(r), since the outputs put
// s_p+q-1 highest.
#pragma once

#include "fast/butterfly.hpp"
#include "fast/readers.hpp"
#include "fast/simd_lanes.hpp"
#include "fast/sweep_plan.hpp"
#include "fast/tables.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace fast {

// The vectors of Vt in a tile row.
template <class Vt>
inline constexpr int tile_vectors = tile_columns / simd::lanes_of<Vt>;

template <class Vt>
struct tile {
    Vt re[max_tile_rows * tile_vectors<Vt>];
    Vt im[max_tile_rows * tile_vectors<Vt>];
};

// The bytes with their bits in reverse order.
inline constexpr std::array<std::uint8_t, 256> reversed_bytes = [] {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        int r = 0;
        for (int k = 0; k < 8; ++k) {
            r |= ((b >> k) & 1) << (7 - k);
        }
        t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(r);
    }
    return t;
}();

// v (below 2^count, count at most 31) with its count low bits in reverse
// order: all 32 bits reversed a byte at a time, then shifted down.
[[gnu::always_inline]] inline int reverse_bits(int v, int count)
{
    const auto u = static_cast<std::uint32_t>(v);
    const std::uint64_t r = (std::uint64_t{reversed_bytes[u & 255]} << 24) |
                            (std::uint64_t{reversed_bytes[(u >> 8) & 255]} << 16) |
                            (std::uint64_t{reversed_bytes[(u >> 16) & 255]} << 8) |
                            std::uint64_t{reversed_bytes[u >> 24]};
    return static_cast<int>((r << count) >> 32);
}

// Twiddle of pass p + k, group I + 2^p * g: one for the whole tile.
template <bool Inverse>
struct group_twiddles {
    static constexpr bool same_for_all_columns = true;
    int p;
    int group;  // I
    template <class Vt>
    [[gnu::always_inline]] void get(int k, int g, int, Vt& wr, Vt& wi) const
    {
        const int index = (1 << (p + k)) + group + (g << p);
        wr = broadcast<Vt>(twiddle_re[index]);
        wi = broadcast<Vt>(twiddle_sine<Inverse>(twiddle_im[index]));
    }
};

// The same for the groups first .. first + 31, lane by lane (vector v of L
// lanes holds groups first + Lv .. first + Lv + L - 1). A lane sweep reads
// as many bytes of twiddles as of entries, in runs of 32 that lie 2^p
// entries apart. Copied once per length into the order in which the tiles
// read them, they made no product faster (2^11 to 2^18 elements, Intel
// Xeon): the sweeps pay for the bytes, not for the stride.
template <bool Inverse>
struct lane_twiddles {
    static constexpr bool same_for_all_columns = false;
    int p;
    int first;
    template <class Vt>
    [[gnu::always_inline]] void get(int k, int g, int v, Vt& wr, Vt& wi) const
    {
        const int index = (1 << (p + k)) + first + lanes_of<Vt> * v + (g << p);
        wr = load_vec<Vt>(twiddle_re + index);
        wi = twiddle_sine<Inverse>(load_vec<Vt>(twiddle_im + index));
    }
    // Fetches ahead every twiddle get reads in passes k = 0 .. passes - 1.
    [[gnu::always_inline]] void prefetch(int passes) const
    {
        for (int k = 0; k < passes; ++k) {
            for (int g = 0; g < (1 << k); ++g) {
                const int index = (1 << (p + k)) + first + (g << p);
                for (int c = 0; c < tile_columns; c += 8) {
                    fetch_ahead(twiddle_re + index + c);
                    fetch_ahead(twiddle_im + index + c);
                }
            }
        }
    }
};

// radix4 in place on the tile entries e, e + d1, e + d0 and e + d0 + d1
// (d1 the distance of the pairs of pass k + 1, d0 of those of pass k).
template <class Vt>
[[gnu::always_inline]] inline void radix4_in_tile(Vt* __restrict re, Vt* __restrict im, int e00,
                                                  int d1, int d0, Vt w0r, Vt w0i, Vt w1r,
                                                  Vt w1i, Vt w2r, Vt w2i)
{
    const int e01 = e00 + d1;
    const int e10 = e00 + d0;
    const int e11 = e10 + d1;
    Vt yr[4], yi[4];
    radix4(re[e00], im[e00], re[e01], im[e01], re[e10], im[e10], re[e11], im[e11], w0r, w0i, w1r,
           w1i, w2r, w2i, yr, yi);
    re[e00] = yr[0];
    im[e00] = yi[0];
    re[e10] = yr[1];
    im[e10] = yi[1];
    re[e01] = yr[2];
    im[e01] = yi[2];
    re[e11] = yr[3];
    im[e11] = yi[3];
}

// Three passes in place on the eight tile entries e + b0 * d0 + b1 * d1 +
// b2 * d2 (d0, d1, d2 the distances of the pairs of passes k, k + 1 and
// k + 2), held as entry c = 4 b0 + 2 b1 + b2, with the twiddles of radix8
// (butterfly.hpp). Loading and storing the entries once for three passes
// instead of two saves a third of a tile's loads and stores.
template <class Vt>
[[gnu::always_inline]] inline void radix8_in_tile(Vt* __restrict re, Vt* __restrict im, int e,
                                                  int d2, int d1, int d0, const Vt* w)
{
    int at[8];
    for (int c = 0; c < 8; ++c) {
        at[c] = e + (c >> 2) * d0 + ((c >> 1) & 1) * d1 + (c & 1) * d2;
    }
    Vt xr[8], xi[8];
    for (int c = 0; c < 8; ++c) {
        xr[c] = re[at[c]];
        xi[c] = im[at[c]];
    }
    radix8(xr, xi, w);
    for (int c = 0; c < 8; ++c) {
        re[at[c]] = xr[c];
        im[at[c]] = xi[c];
    }
}

// The fourteen twiddles of radix8_in_tile for group g of pass k, column v.
// (A function, not a lambda: a lambda would not take on the instruction
// set of the function it is inlined into.)
template <class Twiddles, class Vt>
[[gnu::always_inline]] inline void three_pass_twiddles(const Twiddles& tw, int k, int g, int v,
                                                       Vt* w)
{
    tw.get(k, g, v, w[0], w[1]);
    tw.get(k + 1, g, v, w[2], w[3]);
    tw.get(k + 1, g + (1 << k), v, w[4], w[5]);
    tw.get(k + 2, g, v, w[6], w[7]);
    tw.get(k + 2, g + (1 << k), v, w[8], w[9]);
    tw.get(k + 2, g + (2 << k), v, w[10], w[11]);
    tw.get(k + 2, g + (3 << k), v, w[12], w[13]);
}

// Passes k, k + 1 and k + 2 of a tile of q rows' bits (radix8_in_tile on
// every block of eight entries), column by column so that a column's
// fourteen twiddles stay in registers over its rows; twiddles that are the
// same for every column are read once.
template <class Twiddles, class Vt>
[[gnu::always_inline]] inline void tile_three_passes(Vt* __restrict re, Vt* __restrict im, int q,
                                                     int k, const Twiddles& tw)
{
    constexpr int V = tile_vectors<Vt>;
    const int bit0 = 1 << (q - 1 - k);
    const int bit1 = bit0 >> 1;
    const int bit2 = bit0 >> 2;
    for (int top = 0; top < (1 << k); ++top) {
        const int g = reverse_bits(top, k);
        const int base = top << (q - k);
        Vt w[14];
        if constexpr (Twiddles::same_for_all_columns) {
            three_pass_twiddles(tw, k, g, 0, w);
        }
        for (int v = 0; v < V; ++v) {
            if constexpr (!Twiddles::same_for_all_columns) {
                three_pass_twiddles(tw, k, g, v, w);
            }
            for (int low = 0; low < bit2; ++low) {
                radix8_in_tile(re, im, (base + low) * V + v, bit2 * V, bit1 * V, bit0 * V, w);
            }
        }
    }
}

// The q passes of a block on one tile (q >= 2: every sweep has at least
// two passes): three at a time
// while more than four are left or exactly three, then two at a time with
// the butterflies of radix4 (butterfly.hpp).
template <class Twiddles, class Vt>
[[gnu::always_inline]] inline void tile_passes(Vt* __restrict re, Vt* __restrict im, int q,
                                               const Twiddles& tw)
{
    constexpr int V = tile_vectors<Vt>;
    int k = 0;
    while (q - k == 3 || q - k >= 5) {
        tile_three_passes(re, im, q, k, tw);
        k += 3;
    }
    for (; k < q; k += 2) {
        const int bit0 = 1 << (q - 1 - k);
        const int bit1 = bit0 >> 1;
        for (int top = 0; top < (1 << k); ++top) {
            const int g = reverse_bits(top, k);
            Vt w0r[V], w0i[V], w1r[V], w1i[V], w2r[V], w2i[V];
            for (int v = 0; v < V; ++v) {
                tw.get(k, g, v, w0r[v], w0i[v]);
                tw.get(k + 1, g, v, w1r[v], w1i[v]);
                tw.get(k + 1, g + (1 << k), v, w2r[v], w2i[v]);
            }
            const int base = top << (q - k);
            if (bit1 == 1) {
                // One block of four rows: all its columns side by side.
                for (int v = 0; v < V; ++v) {
                    radix4_in_tile(re, im, base * V + v, V, 2 * V, w0r[v], w0i[v], w1r[v],
                                   w1i[v], w2r[v], w2i[v]);
                }
                continue;
            }
            // Column by column, so that the column's six twiddles stay in
            // registers over its rows.
            for (int v = 0; v < V; ++v) {
                const Vt a0r = w0r[v];
                const Vt a0i = w0i[v];
                const Vt a1r = w1r[v];
                const Vt a1i = w1i[v];
                const Vt a2r = w2r[v];
                const Vt a2i = w2i[v];
                for (int low = 0; low < bit1; ++low) {
                    radix4_in_tile(re, im, (base + low) * V + v, bit1 * V, bit0 * V, a0r, a0i,
                                   a1r, a1i, a2r, a2i);
                }
            }
        }
    }
}

}  // namespace fast
