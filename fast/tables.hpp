// The twiddle and weight tables of the fast transforms: built once per
// length with the literal transform's own expressions, read by every
// kernel of the fast product and of the side-by-side batches (batch.hpp),
// which also read the inverse direction's sines negated.
//
// Twiddle of group i in a pass of b groups: the literal table's entry
// a*(i + 1) - 1 of a length-n transform (a = n/(2b)), angle
// (a*(b - 1 - i)) * (pi/(n/2)). Since pi/(n/2) = (pi/b)/a exactly, that
// angle is the same double as (b - 1 - i) * (pi/b), whatever the length:
// one table per group count b serves every length.
//
// Weight j of length n: angle (n - 1 - j) * (2 atan(1)/n). As 2 atan(1)/n =
// 4 atan(1)/(2n) exactly, that is twiddle n + j of the table of b = 2n
// groups, so the twiddle tables hold the weights of every length up to a
// quarter of the longest. The two longest lengths have their own table; the
// weights of the half length are the odd-numbered weights of the longest
// (angle (n/2 - 1 - j) * (pi/n) = (n - 1 - (2j + 1)) * (pi/(2n))), so one
// table of the longest length's weights in order holds both.
//
// The inverse direction reads the forward entries with the sine negated:
// the tables check, as they are built, that the platform's cos(-x) and
// sin(-x) are cos(x) and -sin(x) bit for bit at every angle; where they are
// not, tables_ready says so and every product falls back to the literal
// one. Memory: 2^20 complex entries, 16 MB of static arrays.
#pragma once

#include "bignum/long_number.hpp"

#include <bit>

namespace fast {

// The longest transform the tables hold: the longest working length.
inline constexpr int longest_transform = max_working_length;
static_assert(std::has_single_bit(static_cast<unsigned>(longest_transform)) &&
              longest_transform >= 16);
inline constexpr int longest_transform_passes =
    std::countr_zero(static_cast<unsigned>(longest_transform));

// Twiddles of the passes of b groups (b = 1, 2, 4, ..., longest/2) at
// offset b, so that every table from b = 8 on starts a cache line: entry
// b + i = (cos, sin) of (b - 1 - i) * (4 atan(1)/b).
alignas(64) extern double twiddle_re[longest_transform];
alignas(64) extern double twiddle_im[longest_transform];
// Weights of the longest length, entry j at j; entry 2j + 1 is entry j of
// half the longest length.
alignas(64) extern double long_weight_re[longest_transform];
alignas(64) extern double long_weight_im[longest_transform];

// Complex entries: entry k at (re[k], im[k]).
struct complex_table {
    const double* re;
    const double* im;
};

// Builds, once per length, every table a transform of length n reads (n a
// power of two up to longest_transform). Returns whether the fast path may
// use them: false past longest_transform, or if the platform's cos/sin
// failed the symmetry check at any length built so far. Threads may call
// it at once: one builds, the others wait, and every caller sees the
// tables built.
bool tables_ready(int n);

// The twiddles of a pass of b groups, entry i at i (built by tables_ready
// of any length of at least 2b). For another kernel
// family: the literal table of a length-n transform (n/2 entries), entry
// a*(i + 1) - 1, is entry i of twiddles_of(n/(2a)); its inverse table's is
// (re, -im) of the same entry.
complex_table twiddles_of(int b);

// The forward weights of length n, entry j at j, for n up to a quarter of
// the longest and for the longest itself (half the longest reads the odd
// entries of the longest: odd_weights in readers.hpp). Built by
// tables_ready(n).
complex_table weights_of(int n);

// The inverse direction's sines kept negated, for the batches: their
// passes broadcast a group's twiddles once per group, and in the last
// passes a group is a single radix-4 block, so negating the sine at each
// broadcast, as the long path does, would add an operation every four
// butterflies. Built for lengths up to fft_batch_max_length (batch.hpp) by
// negated_sines_ready(n), which returns tables_ready(n) (false past that
// length).
bool negated_sines_ready(int n);
// -twiddle_im: the pass of b groups' entry i at [b + i], as in twiddle_im.
const double* negated_twiddle_sines();
// The negated sines of the weights of length n, entry j at [j].
const double* negated_weight_sines(int n);

// The inverse direction's twiddle or weight is (cos, -sin) of the forward
// one (checked at table build).
template <bool Inverse, class T>
[[gnu::always_inline]] inline T twiddle_sine(T forward_sine)
{
    if constexpr (Inverse) {
        return -forward_sine;
    } else {
        return forward_sine;
    }
}

}  // namespace fast
