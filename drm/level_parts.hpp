// A tree level's pairs shared among the run's threads: each part merges a
// run of whole units of consecutive pairs (single pairs, or the batches of
// the side-by-side merge) in scratch of its own, and the level's error and
// window-overflow lines are gathered in pair order afterwards.
#pragma once

// The scratch of one part: its share of fft_work (its products' work area,
// where its kept transforms live) and of work_u.
struct part_scratch {
    double* fft;
    int fft_doubles;
    double* u;
    int u_doubles;
};

// What a part's merges leave: the largest rounding error of its products
// and how many of its pairs overflowed their window.
struct part_result {
    double error;
    int overflows;
};

// Merges pairs first .. last - 1 of a level in the given scratch.
using merge_pairs = part_result (*)(int m, int first, int last, int lanes,
                                    const part_scratch& scratch);

// Shares `pairs` pairs of width m among the threads in units of `unit`
// consecutive pairs (pairs a multiple of unit), runs merge on each part's
// pairs with its share of the scratch, then prints the overflow lines and
// folds the errors part by part, in pair order. With one thread, or one
// unit, the one part merges all the pairs in all of fft_work and work_u.
// Returns the largest error.
double merge_in_parts(int m, int pairs, int unit, int lanes, merge_pairs merge);
