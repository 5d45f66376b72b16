// Time of one product at every power-of-two length from 4 to 2^18, on
// random balanced operands at R = 100000, with the program's own static
// arrays as output and scratch: the fast product (mul_elements_fft_fast)
// and the reference (mul_elements_fft_reference) side by side, and their
// ratio. Products are timed in batches of about 2^16 / n (one product from
// 2^16 on), and batches are repeated until each length has run for a
// quarter of a second on each side (the reference at least three times);
// the fastest batch gives the time of one product, in microseconds. The two
// results are compared bit for bit.
//
// Beside them, the fast product's rate and its two roofs on this machine
// (machine_roofs.hpp), on the instruction path it takes:
// - GFlop/s: 15·n·log2(n) + 30·n double operations a product (three complex
//   transforms of n points at 5·n·log2(n), and the weighting, the pointwise
//   product, the scaling and the rounding) over its time;
// - the arithmetic roof: the same kinds of vector operations in registers;
// - the memory roof: the bytes a product must move at least, if each of its
//   three transforms passed over its data once (128·n: read a and b, 8·n
//   each; write their transforms and read them back, 64·n; write the 2n
//   outputs, 16·n; the normalization reads and writes them, 32·n), at the
//   rate of in-place sweeps over as many bytes as the product's arrays take
//   (operands, outputs and the part of the work area it uses: 64·n bytes
//   from 2^11 on, 80·n below), given as the GFlop/s a product would reach
//   at that pace;
// - the roof that binds (the lower), and the product's rate as a share of
//   it.
//
//     build/bench/bench_fft [longest]
#include "bench/machine_roofs.hpp"
#include "bignum/fft_multiply.hpp"
#include "bignum/long_number.hpp"
#include "fast/fft_fast.hpp"
#include "reference/fft_product.hpp"

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
using product_function = double (*)(const double*, const double*, double*, int, double*);

constexpr double least_seconds = 0.25;
constexpr int least_batches = 3;
// The bytes a product of n elements must move at least, and those its
// arrays take (the short transforms, below 2^11, use 6·n doubles of the work
// area, the long ones 4·n).
constexpr double least_bytes_per_element = 128.0;
constexpr int first_long_length = 1 << 11;

double flops_of_product(int n)
{
    const double length = n;
    return 15.0 * length * std::bit_width(static_cast<unsigned>(n) - 1) + 30.0 * length;
}

std::size_t array_bytes(int n)
{
    const std::size_t work_doubles = n >= first_long_length ? 4 : 6;
    return sizeof(double) * (2 + 2 + work_doubles) * static_cast<std::size_t>(n);
}

std::vector<double> random_balanced(int count, double radix, std::mt19937_64& generator)
{
    const long long half = static_cast<long long>(radix) / 2;
    std::uniform_int_distribution<long long> pick(-half, half);
    std::vector<double> out(static_cast<std::size_t>(count));
    for (double& v : out) {
        v = static_cast<double>(pick(generator));
    }
    return out;
}

// Microseconds of one product, from the fastest batch.
double time_product(product_function product, const double* a, const double* b, double* out,
                    int n, double& error)
{
    error = product(a, b, out, n, fft_work);  // warm-up, builds the tables
    const int batch = n < (1 << 16) ? (1 << 16) / n : 1;
    int batches = 0;
    double total = 0.0;
    double fastest = 0.0;
    while (batches < least_batches || total < least_seconds) {
        const clock_type::time_point start = clock_type::now();
        for (int i = 0; i < batch; ++i) {
            error = max2(error, product(a, b, out, n, fft_work));
        }
        const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
        fastest = batches == 0 || seconds < fastest ? seconds : fastest;
        total += seconds;
        ++batches;
    }
    return 1e6 * fastest / batch;
}

}  // namespace

int main(int argc, char** argv)
{
    const int longest = argc > 1 ? std::atoi(argv[1]) : fft_fast_max_length();
    element_radix = 100000.0;
    digit_mode = -1;
    std::mt19937_64 generator(20240601);
    std::vector<double> fast_out(2 * static_cast<std::size_t>(fft_fast_max_length()));

    const simd_path path = simd_path_in_use();
    const double arithmetic_roof = 1e-9 * arithmetic_roof_flops();
    std::printf("path %s; arithmetic roof %.1f GFlop/s (%d-lane add, sub and mul in registers, "
                "no FMA)\n",
                path_name(path), arithmetic_roof, path_lanes(path));
    std::printf("%8s %14s %16s %8s %14s %9s %8s %9s %9s %6s %6s\n", "n", "fast (us)",
                "reference (us)", "ratio", "error", "results", "GFlop/s", "stream", "mem roof",
                "binds", "of it");
    std::printf("%8s %14s %16s %8s %14s %9s %8s %9s %9s %6s %6s\n", "", "", "", "", "", "", "",
                "(GB/s)", "(GFlop/s)", "", "");
    for (int n = 4; n <= longest; n *= 2) {
        const std::vector<double> a = random_balanced(n, element_radix, generator);
        const std::vector<double> b = random_balanced(n, element_radix, generator);
        double fast_error = 0.0;
        double reference_error = 0.0;
        const double fast = time_product(mul_elements_fft_fast, a.data(), b.data(),
                                         fast_out.data(), n, fast_error);
        const double reference = time_product(mul_elements_fft_reference, a.data(), b.data(),
                                              work_u, n, reference_error);
        const bool same = std::memcmp(fast_out.data(), work_u, sizeof(double) * 2 * n) == 0 &&
                          std::memcmp(&fast_error, &reference_error, sizeof fast_error) == 0;
        const double flops = flops_of_product(n);
        const double rate = 1e-3 * flops / fast;
        const double stream = 1e-9 * streaming_bytes_per_second(array_bytes(n));
        const double memory_roof = stream * flops / (least_bytes_per_element * n);
        const bool memory_binds = memory_roof < arithmetic_roof;
        const double roof = memory_binds ? memory_roof : arithmetic_roof;
        std::printf("%8d %14.3f %16.3f %8.2f %14.6e %9s %8.2f %9.1f %9.1f %6s %5.0f%%\n", n, fast,
                    reference, reference / fast, fast_error, same ? "identical" : "DIFFERENT",
                    rate, stream, memory_roof, memory_binds ? "memory" : "flops",
                    100.0 * rate / roof);
        std::fflush(stdout);
    }
    return 0;
}
