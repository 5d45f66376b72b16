// The pi driver: pi = sum over the chosen formula's terms of c * arctan(1/x),
// with every printed digit checked against a bound on the error of the sum.
#pragma once

inline constexpr int formula_count = 5;
inline constexpr int formula_slots = 4;

// formula_table[f][i] = {c, x}: slot i of formula f (0-based formula_index);
// slots past formula_term_count[f] hold {0, 0} and are never read.
inline constexpr int formula_table[formula_count][formula_slots][2] = {
    {{16, 5}, {-4, 239}, {0, 0}, {0, 0}},                // Machin
    {{48, 18}, {32, 57}, {-20, 239}, {0, 0}},            // Gauss
    {{32, 10}, {-4, 239}, {-16, 515}, {0, 0}},           // Klingen.
    {{176, 57}, {28, 239}, {-48, 682}, {96, 12943}},     // Stoemer
    {{48, 49}, {128, 57}, {-20, 239}, {48, 110443}},     // Takano
};
inline constexpr int formula_term_count[formula_count] = {2, 3, 3, 4, 4};

// Elements past the last printed one that prove the listing, where the
// working length leaves room for them: the last element computed carries
// the truncation errors of the arithmetic, and the guard elements, read as
// one integer, must lie farther than their bound from both ends of their
// range. One guard element often does; two nearly always.
inline constexpr int guard_elements = 2;

// The guard elements an attempt first adds past fmt_size where fmt_size
// cannot prove the listing (guard_product.hpp): the request leaves no
// element past the listing, or an attempt at fmt_size failed. Each further
// attempt doubles them, up to max_guard_elements (long_number.hpp).
inline constexpr int added_guard_elements = 2;

// The largest FFT rounding error under which the products are trusted: a
// deviation that reached 0.5 would round to a wrong integer unseen, and
// errors spread continuously, so a run whose largest one stays below a
// quarter has none near that edge.
inline constexpr double trusted_rounding_error = 0.25;

// DRM steps for arctan(1/x) so that the first term left out of the series
// weighs less than R^(-L): trunc(((r * 2.0 * L) * (ln B / ln x)) / n + 1.0).
int drm_step_count(int base, int x, int digits_per_element, int element_count, int fmt_size);

// The guard elements of a sum over working length n past the L printed
// fractional elements of pi (whose element 1 is the integer 3): n - 1 - L,
// at most guard_elements, none when n <= L + 1.
int guard_count(int n, int element_count);

// The guard elements a run's first attempt adds past fmt_size: none while
// fmt_size leaves at least one element past the listing, else
// added_guard_elements.
int first_guard(int fmt_size, int element_count);

// The working length of a run's first attempt: fmt_size plus its
// first_guard.
int working_length(int fmt_size, int element_count);

// The elements past the listing that prove it, for an attempt at fmt_size n
// with `guard` elements added: guard_count(n, L) without added elements,
// else all n + guard - 1 - L of them.
int proof_guards(int n, int guard, int element_count);

// A bound on |pi_sum - pi| after summing formula formula_index at fmt_size
// n with `guard` elements added and the given step counts, in units of the
// last proving guard element, fractional element L + proof_guards(n,
// guard, L): the truncations of every long operation and the terms of each
// series left out. Needs n + guard >= L + 2.
double pi_error_bound(int formula_index, int n, int guard, int element_count, const int* steps);

// Whether the listing of fractional elements 1..L of `sum` (pi normalized
// in standard form, with `guards` elements past the listing, 1 or more) is
// certainly the truncation of pi: the guard elements, read as one integer,
// keep a distance above error_bound (in units of their last) from both ends
// of their range, so no error within the bound can carry into or borrow
// from the printed elements. With more than two guards a bound of R^2 or
// more proves nothing.
bool listing_is_certain(const double* sum, int element_count, int guards, double error_bound);

// Sums formula formula_index into pi_sum at fmt_size n with `guard`
// elements added (n + guard elements, products transformed at n;
// digit_mode balanced), each series long enough for series_count elements
// with the step counts of drm_step_count at n, with one progress line per
// term on the console. Leaves each term's step count in steps and returns
// the largest rounding error of the products.
double sum_formula(int formula_index, int base, int digits_per_element, int series_count, int n, int* steps,
                   int guard = 0);

// Sums formula formula_index into pi_sum until its listing of L elements
// is proved, with one progress line per term and attempt on the console.
// The first attempt runs at fmt_size with first_guard(fmt_size, L)
// elements added; without them it sums each series as far as the L
// printed elements ask (the step counts of drm_step_count at fmt_size),
// with them through all the elements. An attempt whose guard cannot be
// proved is summed again with added_guard_elements, then twice as many.
// Leaves pi_sum in standard form over the last attempt's length
// (fmt_size plus its guard elements), that length in *n, and returns the
// largest rounding error of every product of every attempt. Ends the run
// with an Error Stop line when the products cannot be trusted, or when the
// next attempt would pass max_guard_elements.
double compute_pi(int formula_index, int base, int digits_per_element, int element_count, int fmt_size, int* n);

// The whole run: dialogue, the formula's arctangents with a progress line
// each, the check of the digits, the report. Returns the exit status, 0.
int run_pi_drm();
