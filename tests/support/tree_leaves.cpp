/*
 * lay_out_leaves zeroes elements 1..n of drm_num and drm_den and writes one series term into each
 * four-element window. It then calls make_tree_powers for x and n. exact_block computes with GMP
 * the block that the tree's merges are checked against.
 */
#include "support/tree_leaves.hpp"

#include "bignum/long_number.hpp"
#include "drm/tree_powers.hpp"

void lay_out_leaves(long x, int n, long c)
{
    fill_elements(0, drm_num + 1, n);
    fill_elements(0, drm_den + 1, n);
    for (int t = 1; t <= n / 4; ++t) {
        // Term t is series index k = c + t - 1, so its sign is (-1)^k and its denominator is 2k +
        // 1.
        const long k = c + t - 1;
        drm_num[4 * t] = k % 2 == 0 ? 1.0 : -1.0;
        drm_den[4 * t] = static_cast<double>(2 * k + 1);
        normalize_elements(drm_den + 4 * t - 3, 4);
    }
    make_tree_powers(static_cast<int>(x), n);
}

// For x = 5, c = 0 and b = 2: Q = 1 * 3 = 3, and P = 25 * 3 / 1 - 1 * 3 / 3 = 75 - 1 = 74.
void exact_block(long x, long c, long b, mpz_t p, mpz_t q)
{
    mpz_set_ui(q, 1);
    for (long i = 0; i < b; ++i) {
        mpz_mul_ui(q, q, static_cast<unsigned long>(2 * (c + i) + 1));
    }
    mpz_t term;
    mpz_init(term);
    mpz_set_ui(p, 0);
    for (long i = 0; i < b; ++i) {
        mpz_ui_pow_ui(term, static_cast<unsigned long>(x), static_cast<unsigned long>(2 * (b - 1 - i)));
        mpz_mul(term, term, q);
        // The division is exact because q(c + i) is one of Q's factors.
        mpz_divexact_ui(term, term, static_cast<unsigned long>(2 * (c + i) + 1));
        if ((c + i) % 2 == 0) {
            mpz_add(p, p, term);
        } else {
            mpz_sub(p, p, term);
        }
    }
    mpz_clear(term);
}
