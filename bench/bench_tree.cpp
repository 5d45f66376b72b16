// Time of each level of one arctangent step's product tree at the largest
// fmt_size (n = 2^18, 2^16 terms, the levels of input width m = 4 to
// 2^17), and of the step's long products and its division. The build makes
// it twice: bench_tree with the default build's products (tree levels of up
// to fft_batch_max_length elements side by side, the fast transform above)
// and bench_tree_reference with the plain ones, so that the two columns of
// a level can be set side by side:
//
//     build/bench/bench_tree; build/bench/bench_tree_reference
//
// The leaves are those of a late step of arctan(1/5) (denominators from
// 10^6 on), as a long run meets them. Each level runs on the blocks the
// levels below it made; the tree is rebuilt from its leaves and run again
// until each level has run at least `rounds` times (default 3 fast, 1
// reference), and the fastest run of each level counts. A checksum of the
// step's blocks shows that both builds computed the same.
//
//     build/bench/bench_tree [rounds]
#include "bignum/division.hpp"
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "drm/tree_merge.hpp"
#include "drm/tree_powers.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int n = max_working_length;
constexpr int x = 5;
constexpr double first_denominator = 1000001.0;
constexpr int max_levels = 24;

double milliseconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// The leaves of n/4 terms from first_denominator on, as a step lays them out.
void lay_out_leaves()
{
    fill_elements(0, drm_num + 1, n);
    fill_elements(0, drm_den + 1, n);
    double odd = first_denominator;
    double sign = 1.0;
    for (int t = 1; t <= n / 4; ++t) {
        drm_den[4 * t] = odd;
        normalize_elements(drm_den + 4 * t - 3, 4);
        drm_num[4 * t] = sign;
        odd = odd + 2.0;
        sign = -sign;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    element_radix = 100000.0;
    digit_mode = -1;
    double fastest[max_levels];
    double products = 0.0;
    double division = 0.0;
    double checksum = 0.0;
    // The powers of x^2, made once as for an arctangent.
    make_tree_powers(x, n);
    for (int round = 0; round < rounds; ++round) {
        lay_out_leaves();
        int level = 0;
        for (int m = 4, pairs = n / 8; pairs >= 1; m *= 2, pairs /= 2, ++level) {
            const clock_type::time_point start = clock_type::now();
            drm_merge_level(m, pairs, tree_power(m));
            const double ms = milliseconds_since(start);
            fastest[level] = round == 0 || ms < fastest[level] ? ms : fastest[level];
        }
        checksum = 0.0;
        for (int i = 1; i <= n; ++i) {
            checksum += drm_num[i] * (i % 7 + 1) + drm_den[i] * (i % 5 + 1);
        }

        // The rest of the step: the two long products and the division.
        make_integer(drm_num, n);
        make_integer(drm_den, n);
        copy_elements(tree_power(n), work_t + 1, n);
        make_integer(work_t, n);
        set_small_integer(1, x_power, n);
        x_power[2] = 12345.0;
        clock_type::time_point start = clock_type::now();
        mul_long(work_t, x_power, work_u, n, fft_work);
        copy_elements(work_u, x_power, n + 1);
        mul_long(drm_den, x_power, work_u, n, fft_work);
        copy_elements(work_u, work_t, n + 1);
        const double ms_products = milliseconds_since(start);
        start = clock_type::now();
        div_long(drm_num, work_t, drm_den, n, work_u);
        const double ms_division = milliseconds_since(start);
        products = round == 0 || ms_products < products ? ms_products : products;
        division = round == 0 || ms_division < division ? ms_division : division;
    }

    std::printf("%8s %12s\n", "m", "level (ms)");
    double tree = 0.0;
    int level = 0;
    for (int m = 4, pairs = n / 8; pairs >= 1; m *= 2, pairs /= 2, ++level) {
        std::printf("%8d %12.2f\n", m, fastest[level]);
        tree += fastest[level];
    }
    std::printf("%8s %12.2f\n%8s %12.2f\n%8s %12.2f\n%8s %12.2f\n", "tree", tree, "products",
                products, "division", division, "step", tree + products + division);
    std::printf("checksum of the blocks: %.17g\n", checksum);
    return 0;
}
