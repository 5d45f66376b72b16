// Doubles compared and printed exactly, for the bit-for-bit tests.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// Seventeen significant digits: enough to tell any two doubles apart.
inline std::string exact(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The first entry whose bits differ, as "entry i = |got| want |want|", or
// an empty string.
inline std::string first_difference(const std::vector<double>& got,
                                    const std::vector<double>& want)
{
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (bits(got[i]) != bits(want[i])) {
            return "entry " + std::to_string(i) + " = |" + exact(got[i]) + "| want |" +
                   exact(want[i]) + "|";
        }
    }
    return {};
}
