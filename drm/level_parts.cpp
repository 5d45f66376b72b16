#include "drm/level_parts.hpp"

#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "threads/pool.hpp"

namespace {

// Part `part` of `parts` equal shares of fft_work and work_u, each
// starting on a cache line (8 doubles).
part_scratch scratch_of_part(int part, int parts)
{
    const int fft_share = fft_work_doubles / parts / 8 * 8;
    const int u_share = work_u_doubles / parts / 8 * 8;
    return {{fft_work + part * fft_share, fft_share}, work_u + part * u_share, u_share};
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
        results[0] = merge(m, power, all, lanes, scratch_of_part(0, 1));
    } else {
        run_split([&](int part, int parts) {
            pair_runs runs(part, parts, units, unit);
            results[part] = merge(m, power, runs, lanes, scratch_of_part(part, parts));
        });
    }
    part_result level{0.0, 0};
    for (int part = 0; part < max_threads; ++part) {
        level.overflows += results[part].overflows;
        level.error = max2(level.error, results[part].error);
    }
    return level;
}
