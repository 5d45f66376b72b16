/*
 * Runs the opening dialogue of a pi run. It reads the base, the alphabet choice, the formula ID
 * and the digit count N from the console, then derives the digits per element r, element_radix =
 * b^r, the element count L and the working length, and opens the report file. Each answer passes
 * through ask, which ends the run on unreadable input. A base or ID out of range falls back to a
 * default, while an N that is not positive or too large stops the run. The report file is opened
 * before N is read, so the header lines go to both the console and the file.
 */
#include "run/setup.hpp"

#include "bignum/long_number.hpp"
#include "run/console_input.hpp"
#include "run/error_stop.hpp"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

// Each entry gives a family's title, the number of IDs it accepts, the two dialogue lines shown
// before the ID is read, and a report-name template. setup_run replaces the template's character
// at file_template_id_position with the ID digit.
const MethodFamily method_families[method_family_count] = {
    {"Atan Original", 5, " Type In ID, (ID=1,2,3,4,5) ",
     " 1;Machin, 2;Gauss, 3;Klingen., 4;Stoemer, 5;Takano", "AtanORG?.txt"},
    {"AGM Gauss-Legendre", 1, " Type In ID, (ID=1)         ",
     " 1;Gauss-Legendre (Now Only)                       ", "AGM-2nd?.txt"},
    {"DRM with Atan", 5, " Type In ID, (ID=1,2,3,4,5) ",
     " 1;Machin, 2;Gauss, 3;Klingen., 4;Stoemer, 5;Takano", "AtanDRM?.txt"},
    {"DRM with Ramanujan", 3, " Type In ID, (ID=1,2,3)     ",
     " 1;Chudnovsky, 2;Fast-Ramanujan 3;Free-Sqrt        ", "RamnDRM?.txt"},
};

// Each template has 12 characters, which fit here with the terminator.
char report_file_name[16];

namespace {

// The smallest working length the arctangent runs with: below it a step
// holds fewer than two terms.
constexpr int min_fmt_size = 8;

// Reads one answer; text that is not an integer, or the end of the input,
// stops the run. The value may lie just outside the 32-bit range (see
// read_answer), where the dialogue's range rules replace or refuse it.
long long ask(const char* what)
{
    long long value = 0;
    const AnswerStatus status = read_answer(&value);
    if (status == AnswerStatus::ok) {
        return value;
    }
    char message[96];
    if (status == AnswerStatus::not_an_integer) {
        std::snprintf(message, sizeof message, "the answer for %s is not an integer", what);
    } else {
        std::snprintf(message, sizeof message, "end of input before the answer for %s", what);
    }
    error_stop(message);
}

}  // namespace

int setup_run(int method_family, int nd, int* fmt_size, int* element_count, int* digit_count,
              int* digits_per_element, int* base, int* digit_offset)
{
    std::printf(" Type In Base Value ( from 3 to 62 ) \n");
    const long long base_answer = ask("the base");

    std::printf(" Type In 0 or 1 (0; 0 start, 1; a start) \n");
    // Any nonzero answer selects 1, so offset is either 0 or 10.
    const int choice = ask("the alphabet") != 0 ? 1 : 0;
    const int offset = 10 * choice;

    // The allowed top base shrinks by offset: with choice 1, a base of 60 passes 52 and falls back
    // to 26, as does any base below 3.
    const int b = base_answer < 3 || base_answer > 62 - offset ? 26 : static_cast<int>(base_answer);

    // r is the largest digit count with b^r below 10^5.7. Base 10 gives 5.7 / 1, so r = 5 and
    // element_radix = 100000; base 3 gives 5.7 / 0.477 ≈ 11.9, so r = 11 and 177147.
    const int r = static_cast<int>(5.7 / (std::log(static_cast<double>(b)) / std::log(10.0)));
    element_radix = int_power(b, r);
    digit_mode = -1;

    // An unknown family index takes the first entry instead of reading past the table.
    if (method_family < 0 || method_family >= method_family_count) {
        method_family = 0;
    }
    const MethodFamily& family = method_families[method_family];

    std::printf("%s \n", family.id_prompt);
    std::printf("%s \n", family.menu_line);
    const long long formula_id_answer = ask("the ID");
    // IDs are 1-based: zero, negatives and values above the family's id_count all select ID 1.
    const int formula_id =
        formula_id_answer <= 0 || formula_id_answer > family.id_count ? 1 : static_cast<int>(formula_id_answer);

    std::snprintf(report_file_name, sizeof report_file_name, "%s", family.file_template);
    // The table's ID counts are at most 5, so this stays a single digit.
    report_file_name[file_template_id_position] = static_cast<char>('0' + formula_id);
    report_file = std::fopen(report_file_name, "w");
    if (report_file == nullptr) {
        char message[64];
        std::snprintf(message, sizeof message, "cannot create the report file %s", report_file_name);
        error_stop(message);
    }

    std::printf(" Type In N (N=Number of Pi %d-Base) \n", b);
    const long long requested = ask("N");
    if (requested > INT_MAX || requested < INT_MIN) {
        // An answer beyond the 32-bit range is far too large for the arrays.
        error_stop("N > ND");
    }
    // Zero and negative counts are refused, not replaced.
    if (requested <= 0) {
        error_stop("N must be at least 1");
    }

    // Formed in 64 bits: N + r - 1 and L * r may pass the 32-bit range.
    const long long l = (requested + r - 1) / r;
    // This rounds N up to whole elements: N = 1001 with r = 5 gives l = 201 and 1005 digits.
    const long long n_digits = l * r;
    const int count = static_cast<int>(l);
    // The working length is twice int_power(2, floor_log2(count)), and never less than
    // min_fmt_size.
    int size = int_power(2, floor_log2(count)) * 2;
    if (size < min_fmt_size) {
        size = min_fmt_size;
    }

    std::printf(" ** Pi Computation by %s \n", family.title);
    std::fprintf(report_file, " ** Pi Computation by %s ** \n", family.title);
    std::printf("  ID=%d,  Pi Decimal=%lld,  FMT Size=%d\n", formula_id, n_digits, size);
    std::fprintf(report_file, "  ID=%d,  Pi Decimal=%lld,  FMT Size=%d\n", formula_id, n_digits, size);
    std::printf("  Base=%d,  Digit-Number of a Elements=%d \n", b, r);
    std::fprintf(report_file, "  Base=%d,  Digit-Number of a Elements=%d \n", b, r);

    const int formula_index = formula_id - 1;
    // This check comes after the header lines, so a refused run still leaves its header in the
    // report and on the console.
    if (size > nd) {
        error_stop("N > ND");
    }

    *fmt_size = size;
    *element_count = count;
    *digit_count = static_cast<int>(n_digits);
    *digits_per_element = r;
    *base = b;
    *digit_offset = offset;
    // The outputs are written only after every check has passed.
    return formula_index;
}
