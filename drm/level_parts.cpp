#include "drm/level_parts.hpp"

#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "drm/tree_merge_side_by_side.hpp"
#include "threads/pool.hpp"

namespace {

// Part `part` of `parts` equal shares of fft_work and work_u, each
// starting on a cache line (8 doubles).
part_scratch scratch_of_part(int part, int parts)
{
    const int fft_share = fft_work_doubles / parts / 8 * 8;
    const int u_share = work_u_doubles / parts / 8 * 8;
    return {fft_work + part * fft_share, fft_share, work_u + part * u_share, u_share};
}

// Sets this thread's kept work area to its part's share while it merges.
class kept_area_scope {
public:
    explicit kept_area_scope(const part_scratch& scratch) : outer_(kept_work_area())
    {
        set_kept_work_area({scratch.fft, scratch.fft_doubles});
    }
    ~kept_area_scope() { set_kept_work_area(outer_); }
    kept_area_scope(const kept_area_scope&) = delete;
    kept_area_scope& operator=(const kept_area_scope&) = delete;

private:
    work_area outer_;
};

}  // namespace

double merge_in_parts(int m, int pairs, int unit, int lanes, merge_pairs merge)
{
    const int units = pairs / unit;
    // Parts without pairs leave {0, 0}, which changes neither sum.
    part_result results[max_threads] = {};
    if (units < 2) {
        results[0] = merge(m, 0, pairs, lanes, scratch_of_part(0, 1));
    } else {
        run_split([&](int part, int parts) {
            const part_scratch scratch = scratch_of_part(part, parts);
            const kept_area_scope scope(scratch);
            const int first = share_start(part, parts, units) * unit;
            const int last = share_start(part + 1, parts, units) * unit;
            results[part] = first < last ? merge(m, first, last, lanes, scratch) : part_result{0.0, 0};
        });
    }
    double error = 0.0;
    for (int part = 0; part < max_threads; ++part) {
        for (int k = 0; k < results[part].overflows; ++k) {
            print_window_overflow();
        }
        error = max2(error, results[part].error);
    }
    return error;
}
