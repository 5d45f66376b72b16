#include "drm/tree_merge_side_by_side.hpp"

#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "drm/level_parts.hpp"
#include "fast/batch.hpp"
#include "threads/pool.hpp"

#include <span>

namespace {

// A batch merges `lanes` consecutive pairs, pair i in lane i of every batch
// array (fast/batch.hpp). Where the level has the pairs, this many batches
// go through each round together, so that the normalizations of all their
// products run interleaved; a last round with fewer pairs left has one.
constexpr int batches_at_once = 2;

// One batch: its buffers, each a batch transform of length m or a batch
// array of 2m entries (2 * m * lanes doubles), and where its pairs start.
struct batch {
    double* right_den;  // the transform of Q_R
    double* left_den;   // the transform of Q_L
    double* shifted;    // X^(m/4) * Q_R
    double* left_part;  // P_L times the lower half of X^(m/4) * Q_R
    double* sum;        // Q_L * Q_R; P_R * Q_L, then P
    int k;              // the first pair's left window: elements k .. k+m-1
};
constexpr int buffers_per_batch = 5;

// The buffers of a level, of 2 * m * lanes doubles each, one after another
// in the part's share of fft_work in the order named here.
struct level_buffers {
    double* power;    // the transform of X^(m/4), the same in every lane
    double* first;    // the transforms of P_L and P_R
    double* second;   // the transform of the lower half of X^(m/4) * Q_R
    double* scratch;  // the batch routines' scratch
    batch batches[batches_at_once];
};
constexpr int shared_buffers = 4;
constexpr int buffers_per_level = shared_buffers + buffers_per_batch * batches_at_once;
static_assert(buffers_per_level * 2 * fft_batch_max_length * fft_batch_max_lanes <=
                  fft_work_doubles / max_threads,
              "the buffers of the longest batch fit in every thread's share of fft_work");

level_buffers buffers_in(double* work, int m, int lanes)
{
    const int size = 2 * m * lanes;
    level_buffers level{};
    level.power = work;
    level.first = work + size;
    level.second = work + 2 * size;
    level.scratch = work + 3 * size;
    for (int g = 0; g < batches_at_once; ++g) {
        double* const own = work + (shared_buffers + g * buffers_per_batch) * size;
        level.batches[g] = {own, own + size, own + 2 * size, own + 3 * size, own + 4 * size, 0};
    }
    return level;
}

}  // namespace

// Round by round, as the part claims them (up to batches_at_once batches
// of a run at a time), the batches of the round in pair order: in each
// half of a round every batch makes its products, then one normalization
// takes the products of all the batches. The pairs see the same products, sums
// and copies as one at a time, so the windows and the errors are the same.
part_result merge_side_by_side(int m, const double* power, pair_runs& runs, int lanes,
                               const part_scratch& scratch)
{
    level_buffers level = buffers_in(scratch.fft.start, m, lanes);
    fft_batch_forward(lanes, power, 0, m, level.power, level.scratch);
    const int pair_width = 2 * m;
    const int batch_width = lanes * pair_width;
    double error = 0.0;
    int overflows = 0;
    for (int p = 0, count = 0; runs.next(batches_at_once, p, count);) {
        const std::span<batch> batches(level.batches, static_cast<std::size_t>(count));

        // X^(m/4) * Q_R and Q = Q_L * Q_R. The denominators have been read
        // once their transforms are made, so Q can go over its windows.
        // within: every product of the round left outputs the normalization
        // may take without its check.
        bool within = true;
        int left = 1 + p * pair_width;
        for (batch& b : batches) {
            b.k = left;
            left += batch_width;
            fft_batch_forward(lanes, drm_den + b.k + m, pair_width, m, b.right_den, level.scratch);
            fft_batch_forward(lanes, drm_den + b.k, pair_width, m, b.left_den, level.scratch);
            bool w1 = false;
            bool w2 = false;
            const double e1 =
                fft_batch_product(lanes, level.power, b.right_den, m, b.shifted, level.scratch, w1);
            const double e2 =
                fft_batch_product(lanes, b.left_den, b.right_den, m, b.sum, level.scratch, w2);
            error = max3(error, e1, e2);
            within = within && w1 && w2;
        }
        double* products[2 * batches_at_once] = {};
        double** next = products;
        for (const batch& b : batches) {
            *next++ = b.shifted;
            *next++ = b.sum;
        }
        fft_batch_normalize_each(lanes, products, 2 * count, 2 * m, within);
        for (const batch& b : batches) {
            fft_batch_scatter(lanes, b.sum, 2 * m, drm_den + b.k, pair_width);
            for (int lane = 0; lane < lanes; ++lane) {
                if (b.shifted[(m - 1) * lanes + lane] != 0.0) {
                    ++overflows;
                }
            }
        }

        // P = P_R * Q_L + P_L * (the lower half of X^(m/4) * Q_R).
        within = true;
        for (const batch& b : batches) {
            fft_batch_forward(lanes, drm_num + b.k, pair_width, m, level.first, level.scratch);
            fft_batch_forward_batch(lanes, b.shifted + m * lanes, m, level.second, level.scratch);
            bool w1 = false;
            bool w2 = false;
            const double e1 = fft_batch_product(lanes, level.first, level.second, m, b.left_part,
                                                level.scratch, w1);
            fft_batch_forward(lanes, drm_num + b.k + m, pair_width, m, level.first, level.scratch);
            const double e2 =
                fft_batch_product(lanes, level.first, b.left_den, m, b.sum, level.scratch, w2);
            error = max3(error, e1, e2);
            within = within && w1 && w2;
        }
        double* parts[2 * batches_at_once] = {};
        next = parts;
        for (const batch& b : batches) {
            *next++ = b.sum;
            *next++ = b.left_part;
        }
        fft_batch_normalize_each(lanes, parts, 2 * count, 2 * m, within);
        double* sums[batches_at_once] = {};
        next = sums;
        for (const batch& b : batches) {
            fft_batch_add(lanes, b.sum, b.left_part, b.sum, 2 * m);
            *next++ = b.sum;
        }
        fft_batch_normalize_each(lanes, sums, count, 2 * m, false);
        for (const batch& b : batches) {
            fft_batch_scatter(lanes, b.sum, 2 * m, drm_num + b.k, pair_width);
        }
    }

    return {error, overflows};
}
