// The reference transform's butterfly, two and three consecutive passes of
// it on four and eight entries, and the pointwise product of two transforms, written once
// for every element type the fast products use (a double, or a vector of
// doubles whose operations run lane by lane): the same IEEE operations in
// the same order as fft_transform.cpp and fft_multiply.cpp.
#pragma once

#include <initializer_list>

// t = w * x, then (y - t, y + t): the reference's butterfly, on one entry
// (double) or four (vec).
template <class T>
[[gnu::always_inline]] inline void butterfly(T xr, T xi, T yr, T yi, T wr, T wi, T& low_r,
                                             T& low_i, T& high_r, T& high_i)
{
    const T tr = xr * wr - xi * wi;
    const T ti = xr * wi + xi * wr;
    low_r = yr - tr;
    low_i = yi - ti;
    high_r = yr + tr;
    high_i = yi + ti;
}

// One entry of the pointwise product of two transforms, x from the first
// operand and y from the second, in the reference's order:
// (yr*xr - yi*xi, yr*xi + yi*xr).
template <class T>
[[gnu::always_inline]] inline void pointwise_product(T yr, T yi, T xr, T xi, T& re, T& im)
{
    re = yr * xr - yi * xi;
    im = yr * xi + yi * xr;
}

// An entry x times the weight (c, s), as the reference's weighting loops
// form it: (c*xr - s*xi, c*xi + s*xr), the operations of pointwise_product
// with the weight as its first factor. The inverse weights are (c, -s).
template <class T>
[[gnu::always_inline]] inline void weigh(T c, T s, T xr, T xi, T& re, T& im)
{
    pointwise_product(c, s, xr, xi, re, im);
}

// Passes t and t + 1 on one block of a transform, given its four
// inputs: x0e are the lower members of pass t, x1e the upper ones. w0 is
// the twiddle of pass t, w1 and w2 those of pass t + 1 for the pairs made
// of the differences and of the sums. Outputs in the order of their
// positions o + {0, 1, 2, 3} * n/4.
template <class T>
[[gnu::always_inline]] inline void radix4(T x00r, T x00i, T x01r, T x01i, T x10r, T x10i, T x11r,
                                          T x11i, T w0r, T w0i, T w1r, T w1i, T w2r, T w2i, T* yr,
                                          T* yi)
{
    T l0r, l0i, h0r, h0i, l1r, l1i, h1r, h1i;
    butterfly(x00r, x00i, x10r, x10i, w0r, w0i, l0r, l0i, h0r, h0i);
    butterfly(x01r, x01i, x11r, x11i, w0r, w0i, l1r, l1i, h1r, h1i);
    butterfly(l0r, l0i, l1r, l1i, w1r, w1i, yr[0], yi[0], yr[2], yi[2]);
    butterfly(h0r, h0i, h1r, h1i, w2r, w2i, yr[1], yi[1], yr[3], yi[3]);
}

// Passes k, k + 1 and k + 2 on the eight entries x[c], c = 4 b0 + 2 b1 + b2
// (b0 the bit of pass k, b1 of k + 1, b2 of k + 2), in place. The twiddles
// w, as (re, im) pairs: pass k's; pass k + 1's for b0 = 0 and 1 (groups g
// and g + 2^k); pass k + 2's for (b0, b1) = (0, 0), (1, 0), (0, 1), (1, 1)
// (groups g, g + 2^k, g + 2^(k+1), g + 3 * 2^k). Each pass is the
// reference's butterfly on the same pairs: the lower member times the
// twiddle, the difference to the lower position.
template <class T>
[[gnu::always_inline]] inline void radix8(T (&xr)[8], T (&xi)[8], const T* w)
{
    T ar[8], ai[8];
    for (int c = 0; c < 4; ++c) {
        butterfly(xr[c], xi[c], xr[c + 4], xi[c + 4], w[0], w[1], ar[c], ai[c], ar[c + 4],
                  ai[c + 4]);
    }
    T br[8], bi[8];
    for (int c : {0, 1, 4, 5}) {
        const int t = c < 4 ? 2 : 4;
        butterfly(ar[c], ai[c], ar[c + 2], ai[c + 2], w[t], w[t + 1], br[c], bi[c], br[c + 2],
                  bi[c + 2]);
    }
    constexpr int third_pass_twiddle[4] = {6, 10, 8, 12};  // by c / 2 = 2 b0 + b1
    for (int c = 0; c < 8; c += 2) {
        const int t = third_pass_twiddle[c / 2];
        butterfly(br[c], bi[c], br[c + 1], bi[c + 1], w[t], w[t + 1], xr[c], xi[c], xr[c + 1],
                  xi[c + 1]);
    }
}
