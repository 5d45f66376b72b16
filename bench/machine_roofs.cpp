#include "bench/machine_roofs.hpp"

#include "fast/simd_lanes.hpp"

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
using simd::vec4;
using simd::vec8;
using vec2 = double __attribute__((vector_size(16)));

// Enough independent chains to cover the latency of an operation (four
// cycles) on both of a core's vector ports, and few enough to stay in
// registers with the three constants on every path (16 on AVX2 and SSE2).
constexpr int chains = 12;
// Vector operations a chain takes a round: x = ((x·h + p)·h + p) - q, two
// multiplications to three additions or subtractions, as in a radix-2
// butterfly (four multiplications to six additions and subtractions). With
// h = 1/2 the values stay near 2p, far from overflow and subnormals.
constexpr int operations_a_round = 5;
// Batches short against a time slice (well under a millisecond where they
// can be), so that on a busy machine some run whole.
constexpr double least_seconds = 0.1;
constexpr double least_arithmetic_seconds = 0.3;
constexpr int least_batches = 3;

template <class V>
[[gnu::always_inline]] inline double lane_sum(V v)
{
    double sum = 0.0;
    for (int k = 0; k < simd::lanes_of<V>; ++k) {
        sum += v[k];
    }
    return sum;
}

// `rounds` rounds of every chain; the sum of the chains, so that none of the
// work can be left out.
template <class V>
[[gnu::always_inline]] inline double register_rounds(long rounds, double half, double step,
                                                     double nudge)
{
    const V h = simd::broadcast<V>(half);
    const V p = simd::broadcast<V>(step);
    const V q = simd::broadcast<V>(nudge);
    V x[chains];
    for (int c = 0; c < chains; ++c) {
        x[c] = p * simd::broadcast<V>(static_cast<double>(c));
    }
    for (long r = 0; r < rounds; ++r) {
        for (V& v : x) {
            v = v * h;
            v = v + p;
            v = v * h;
            v = v + p;
            v = v - q;
        }
    }
    double sum = 0.0;
    for (const V& v : x) {
        sum += lane_sum(v);
    }
    return sum;
}

// In-place sweeps: every vector of the buffer loaded, added to and stored.
template <class V>
[[gnu::always_inline]] inline void sweeps_in_place(double* data, std::size_t count, int sweeps,
                                                   double step)
{
    const V add = simd::broadcast<V>(step);
    for (int s = 0; s < sweeps; ++s) {
        for (std::size_t i = 0; i < count; i += simd::lanes_of<V>) {
            simd::store_vec(data + i, simd::load_vec<V>(data + i) + add);
        }
    }
}

[[gnu::target("avx2,avx512f,avx512vl,avx512dq"), gnu::noinline]] double rounds_avx512(
    long rounds, double half, double step, double nudge)
{
    return register_rounds<vec8>(rounds, half, step, nudge);
}

[[gnu::target("avx2"), gnu::noinline]] double rounds_avx2(long rounds, double half, double step,
                                                          double nudge)
{
    return register_rounds<vec4>(rounds, half, step, nudge);
}

[[gnu::noinline]] double rounds_portable(long rounds, double half, double step, double nudge)
{
    return register_rounds<vec2>(rounds, half, step, nudge);
}

[[gnu::target("avx2,avx512f,avx512vl,avx512dq"), gnu::noinline]] void sweeps_avx512(
    double* data, std::size_t count, int sweeps, double step)
{
    sweeps_in_place<vec8>(data, count, sweeps, step);
}

[[gnu::target("avx2"), gnu::noinline]] void sweeps_avx2(double* data, std::size_t count,
                                                        int sweeps, double step)
{
    sweeps_in_place<vec4>(data, count, sweeps, step);
}

[[gnu::noinline]] void sweeps_portable(double* data, std::size_t count, int sweeps, double step)
{
    sweeps_in_place<vec2>(data, count, sweeps, step);
}

// The fastest of batches of `work` repeated until they have run for
// `least` seconds and least_batches times, in seconds a batch.
template <class Work>
double fastest_batch(double least, Work work)
{
    double total = 0.0;
    double fastest = 0.0;
    for (int batches = 0; batches < least_batches || total < least; ++batches) {
        const clock_type::time_point start = clock_type::now();
        work();
        const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
        fastest = batches == 0 || seconds < fastest ? seconds : fastest;
        total += seconds;
    }
    return fastest;
}

// Values the compiler cannot see, so that it computes every round.
volatile double half_input = 0.5;
volatile double step_input = 1.0;
volatile double nudge_input = 1.0 / 1024;
volatile double sink = 0.0;

}  // namespace

const char* path_name(simd_path path)
{
    switch (path) {
    case simd_path::avx512:
        return "AVX-512";
    case simd_path::avx2:
        return "AVX2";
    case simd_path::portable:
    case simd_path::automatic:
        break;
    }
    return "portable";
}

int path_lanes(simd_path path)
{
    switch (path) {
    case simd_path::avx512:
        return 8;
    case simd_path::avx2:
        return 4;
    case simd_path::portable:
    case simd_path::automatic:
        break;
    }
    return 2;
}

double arithmetic_roof_flops()
{
    const simd_path path = simd_path_in_use();
    double (*const rounds_of)(long, double, double, double) =
        path == simd_path::avx512 ? rounds_avx512
        : path == simd_path::avx2 ? rounds_avx2
                                  : rounds_portable;
    constexpr long rounds = 1L << 16;
    const double seconds = fastest_batch(least_arithmetic_seconds, [&] {
        sink = sink + rounds_of(rounds, half_input, step_input, nudge_input);
    });
    return static_cast<double>(rounds) * chains * operations_a_round * path_lanes(path) / seconds;
}

double streaming_bytes_per_second(std::size_t bytes)
{
    const simd_path path = simd_path_in_use();
    void (*const sweeps_of)(double*, std::size_t, int, double) =
        path == simd_path::avx512 ? sweeps_avx512
        : path == simd_path::avx2 ? sweeps_avx2
                                  : sweeps_portable;
    const std::size_t count = bytes / sizeof(double);
    std::vector<double> buffer(count + 8, 0.0);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
    double* const data = buffer.data() + ((64 - address % 64) % 64) / sizeof(double);
    // Sweeps of at least 1 MB a batch.
    constexpr std::size_t batch_bytes = std::size_t{1} << 20;
    const int sweeps = bytes >= batch_bytes ? 1 : static_cast<int>(batch_bytes / bytes);
    sweeps_of(data, count, 1, step_input);  // brings the pages in
    const double seconds = fastest_batch(least_seconds, [&] { sweeps_of(data, count, sweeps, step_input); });
    sink = sink + data[count - 1];
    return 2.0 * static_cast<double>(bytes) * sweeps / seconds;
}
