// Pi with MPFR, for comparing pi_drm with the library a user would pick
// instead: mpfr_const_pi at enough bits for DIGITS digits in BASE (3 to 62),
// then mpfr_get_str for the digits, truncated, on one thread. Writes the
// integer part, a point and the DIGITS digits after it on one line to
// stdout, in pi_drm's alphabet that starts at 0 (0-9, a-z, A-Z), and the
// seconds of each half to stderr. Built only where MPFR is found (bench/CMakeLists.txt).
//
//     build/bench/mpfr_pi BASE DIGITS > pi.txt
#include <mpfr.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int least_base = 3;
constexpr int greatest_base = 62;
// Bits beyond the digits' own: the integer part and a margin, so that the
// truncated digits are pi's unless a run of 2^-64 decides them.
constexpr long guard_bits = 64;
constexpr std::string_view program_digits =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The value of one of mpfr_get_str's digits: 0-9 then a-z for bases up to
// 36, 0-9, A-Z, a-z above.
int digit_value(char c, int base)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (base <= 36) {
        return c >= 'a' ? c - 'a' + 10 : c - 'A' + 10;
    }
    return c >= 'a' ? c - 'a' + 36 : c - 'A' + 10;
}

bool parse(const char* text, long least, long greatest, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= least && value <= greatest;
}

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    long base = 0;
    long digits = 0;
    if (argc != 3 || !parse(argv[1], least_base, greatest_base, base) ||
        !parse(argv[2], 1, 100000000, digits)) {
        std::fprintf(stderr, "usage: %s BASE DIGITS (BASE from %d to %d, DIGITS from 1)\n", argv[0],
                     least_base, greatest_base);
        return 2;
    }
    const auto bits = static_cast<mpfr_prec_t>(
        std::ceil(static_cast<double>(digits) * std::log2(static_cast<double>(base)))) + guard_bits;

    const clock_type::time_point start = clock_type::now();
    mpfr_t pi;
    mpfr_init2(pi, bits);
    mpfr_const_pi(pi, MPFR_RNDZ);
    const double pi_seconds = seconds_since(start);

    // The integer part (10 in base 3, else 3) and the digits after the
    // point, truncated.
    const int whole_digits = base == 3 ? 2 : 1;
    mpfr_exp_t exponent = 0;
    char* text = mpfr_get_str(nullptr, &exponent, static_cast<int>(base),
                              static_cast<std::size_t>(digits + whole_digits), pi, MPFR_RNDZ);
    const double total_seconds = seconds_since(start);
    if (text == nullptr || exponent != whole_digits) {
        std::fprintf(stderr, "mpfr_get_str failed\n");
        return 1;
    }
    for (char* c = text; *c != '\0'; ++c) {
        *c = program_digits[static_cast<std::size_t>(digit_value(*c, static_cast<int>(base)))];
    }
    std::printf("%.*s.%s\n", whole_digits, text, text + whole_digits);
    std::fprintf(stderr, "pi %.3f s, digits %.3f s, total %.3f s\n", pi_seconds,
                 total_seconds - pi_seconds, total_seconds);
    mpfr_free_str(text);
    mpfr_clear(pi);
    mpfr_free_cache();
    return 0;
}
