// A tree level's pairs shared among the run's threads: each part merges
// runs of whole units of consecutive pairs (single pairs, or the batches of
// the side-by-side merge), handed out as the parts go (item_claims), in
// scratch of its own; the level's error and count of window overflows are
// gathered afterwards.
#pragma once

#include "bignum/fft_multiply.hpp"
#include "threads/pool.hpp"

// The scratch of one part: its share of fft_work (the work area of its
// products, whose slots hold its kept transforms) and of work_u.
struct part_scratch {
    work_area fft;
    double* u;
    int u_doubles;
};

// What a part's merges leave: the largest rounding error of its products
// and how many of its pairs overflowed their window.
struct part_result {
    double error;
    int overflows;
};

// The pairs one part merges, in whole units, claimed as the part goes
// (item_claims): runs of at least two units of its own equal share first,
// then of what the other parts have not reached.
class pair_runs {
public:
    pair_runs(int part, int parts, int units, int unit);

    // The next round: at most `most` units of one run, the first of its
    // pairs in first_pair and its units in count; false when the level has
    // no pair left to claim.
    bool next(int most, int& first_pair, int& count);

private:
    item_claims claims_;
    int unit_;
};

// Merges the pairs a part claims of a level in the given scratch, with
// power = X^(m/4) in m elements.
using merge_pairs = part_result (*)(int m, const double* power, pair_runs& runs, int lanes,
                                    const part_scratch& scratch);

// Shares `pairs` pairs of width m among the threads in units of `unit`
// consecutive pairs (pairs a multiple of unit), runs merge on each part's
// runs, with the power and its share of the scratch. With one thread, or
// one unit, the one part merges all the pairs, in order, in all of
// fft_work and work_u.
// Returns the largest error of all the parts and how many pairs
// overflowed their window.
part_result merge_in_parts(int m, const double* power, int pairs, int unit, int lanes,
                           merge_pairs merge);
