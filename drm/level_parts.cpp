#include "drm/level_parts.hpp"

#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "threads/pool.hpp"

namespace {

// Part `part` of `parts` shares of fft_work and work_u, each starting on a
// cache line (8 doubles): equal shares of the whole arrays, or shares of
// fft_doubles and u_doubles (0: none asked) where those are less, so that
// the parts of a level lie side by side in pages that the step's longest
// products touch anyway (at N = 1000000 on two threads, 6 MB less memory).
int share_of(int whole, int parts, int need)
{
    const int equal = whole / parts / 8 * 8;
    const int packed = (need + 7) / 8 * 8;
    return need > 0 && packed < equal ? packed : equal;
}

part_scratch scratch_of_part(int part, int parts, int fft_doubles, int u_doubles)
{
    const int fft_share = share_of(fft_work_doubles, parts, fft_doubles);
    const int u_share = share_of(work_u_doubles, parts, u_doubles);
    return {{fft_work + part * fft_share, fft_share}, work_u + part * u_share, u_share};
}

// What a merge one pair at a time takes at width m: its products' buffers
// (up to 6m doubles from a cache line on) and three kept transforms past
// them, and 4m + 1 doubles of work_u; 0 (the equal shares) for the
// side-by-side merges.
int fft_need(int m, int lanes)
{
    return lanes > 0 ? 0 : 12 * m + 8;
}

int u_need(int m, int lanes)
{
    return lanes > 0 ? 0 : 4 * m + 1;
}

// Runs of at least two units: the side-by-side merge interleaves the
// products of two batches.
constexpr int least_run_units = 2;

}  // namespace

pair_runs::pair_runs(int part, int parts, int units, int unit)
    : claims_(part, parts, units, least_run_units), unit_(unit)
{
}

bool pair_runs::next(int most, int& first_pair, int& count)
{
    int first_unit = 0;
    if (!claims_.take(most, first_unit, count)) {
        return false;
    }
    first_pair = first_unit * unit_;
    return true;
}

part_result merge_in_parts(int m, const double* power, int pairs, int unit, int lanes,
                           merge_pairs merge)
{
    const int units = pairs / unit;
    // Parts without pairs leave {0, 0}, which changes neither sum.
    part_result results[max_threads] = {};
    if (units < 2) {
        pair_runs all(0, 1, units, unit);
        results[0] = merge(m, power, all, lanes, scratch_of_part(0, 1, 0, 0));
    } else {
        run_split([&](int part, int parts) {
            pair_runs runs(part, parts, units, unit);
            results[part] = merge(m, power, runs, lanes,
                                  scratch_of_part(part, parts, fft_need(m, lanes), u_need(m, lanes)));
        });
    }
    part_result level{0.0, 0};
    for (int part = 0; part < max_threads; ++part) {
        level.overflows += results[part].overflows;
        level.error = max2(level.error, results[part].error);
    }
    return level;
}
