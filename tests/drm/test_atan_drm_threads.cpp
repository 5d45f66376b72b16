// The arctangent's steps with the powers of X kept once per arctangent
// (tree_powers.hpp), on one to four threads, against steps that square
// their own powers level by level: the same sum, running power and errors,
// bit for bit, step by step, for arctangents of other x and n in a row.
#include "bignum/addition.hpp"
#include "bignum/division.hpp"
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "drm/atan_drm.hpp"
#include "drm/tree_merge.hpp"
#include "support/exact_doubles.hpp"
#include "support/thread_counts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One step as written out without kept powers: the leaves, the levels with
// X^(m/4) squared after each, the two long products, the division and the
// sum.
double step_squaring_its_powers(int x, int n)
{
    fill_elements(0, drm_num + 1, n);
    fill_elements(0, drm_den + 1, n);
    for (int t = 1; t <= n / 4; ++t) {
        drm_den[4 * t] = next_odd;
        normalize_elements(drm_den + 4 * t - 3, 4);
        drm_num[4 * t] = t % 2 == 1 ? 1.0 : -1.0;
        next_odd = next_odd + 2.0;
    }
    std::vector<double> power(static_cast<std::size_t>(n), 0.0);
    power[3] = static_cast<double>(x) * x;
    normalize_elements(power.data(), 4);
    std::vector<double> copy(static_cast<std::size_t>(n));
    double error = 0.0;
    for (int m = 4, pairs = n / 8; pairs >= 1; m *= 2, pairs /= 2) {
        const double level = drm_merge_level(m, pairs, power.data());
        copy.assign(power.begin(), power.begin() + m);
        error = max2(error, max2(level, mul_elements_fft(copy.data(), copy.data(), power.data(), m,
                                                         fft_work)));
    }
    make_integer(drm_num, n);
    make_integer(drm_den, n);
    copy_elements(power.data(), work_t + 1, n);
    make_integer(work_t, n);
    const double e1 = mul_long(work_t, x_power, work_u, n, fft_work);
    copy_elements(work_u, x_power, n + 1);
    const double e2 = mul_long(drm_den, x_power, work_u, n, fft_work);
    copy_elements(work_u, work_t, n + 1);
    error = max3(error, e1, e2);
    const double e3 = div_long(drm_num, work_t, drm_den, n, work_u);
    add_long(atan_sum, drm_den, work_u, n, +1);
    copy_elements(work_u, atan_sum, n + 1);
    return max2(error, e3);
}

struct atan_result {
    std::vector<double> sum;
    std::vector<double> power;
    std::vector<double> errors;  // step by step
};

atan_result after_steps(int n, std::vector<double> errors)
{
    return {std::vector<double>(atan_sum, atan_sum + n + 1),
            std::vector<double>(x_power, x_power + n + 1), std::move(errors)};
}

using AtanThreadsTest = ThreadCountTest;

TEST_F(AtanThreadsTest, KeptPowersGiveTheStepsOfPowersSquaredEveryStep)
{
    struct Case {
        double radix;
        int x;
        int n;
        int steps;
    };
    // Arctangents one after another as the formulas run them (a larger x
    // after a smaller, a smaller after a larger), with n changing between
    // them, and the same x at another radix.
    const Case cases[] = {
        {100000.0, 5, 1 << 12, 4},   {100000.0, 239, 1 << 12, 3}, {100000.0, 5, 1 << 14, 3},
        {19683.0, 110443, 1 << 10, 3}, {100000.0, 57, 1 << 15, 2}, {456976.0, 57, 1 << 15, 2},
        {100000.0, 18, 64, 4}, {100000.0, 239, 8, 4}, {100000.0, 5, 16, 4}, {19683.0, 110443, 8, 4},
        {19683.0, 110443, 32, 4}, {456976.0, 57, 16, 4}, {177147.0, 12943, 8, 4}, {100000.0, 239, 32, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("R = " + std::to_string(c.radix) + ", x = " + std::to_string(c.x) + ", n = " +
                     std::to_string(c.n));
        use_digits(c.radix, true);
        set_thread_count(1);
        atan_inverse_drm(c.x, c.n, 0);
        std::vector<double> want_errors;
        for (int s = 0; s < c.steps; ++s) {
            want_errors.push_back(step_squaring_its_powers(c.x, c.n));
        }
        const atan_result want = after_steps(c.n, want_errors);

        for (const int count : thread_counts) {
            SCOPED_TRACE(std::to_string(count) + " threads");
            set_thread_count(count);
            atan_inverse_drm(c.x, c.n, 0);
            std::vector<double> errors;
            for (int s = 0; s < c.steps; ++s) {
                errors.push_back(drm_step(c.n));
            }
            const atan_result by_step = after_steps(c.n, errors);
            EXPECT_EQ(first_difference(by_step.sum, want.sum), "") << "sum";
            EXPECT_EQ(first_difference(by_step.power, want.power), "") << "x_power";
            EXPECT_EQ(first_difference(by_step.errors, want.errors), "") << "errors";

            double want_error = 0.0;
            for (const double e : want.errors) {
                want_error = max2(want_error, e);
            }
            const double error = atan_inverse_drm(c.x, c.n, c.steps);
            EXPECT_EQ(bits(error), bits(want_error));
            EXPECT_EQ(first_difference(after_steps(c.n, {}).sum, want.sum), "") << "whole sum";
        }
    }
}

}  // namespace
