// The values a fast product hands between its steps: a complex array held
// as two halves, an operand with its slot, and a product's outputs before
// their normalization.
#pragma once

namespace fast {

// A complex array of n entries as two halves of n doubles each.
struct split {
    double* re;
    double* im;
};

// An operand of a product: its elements, and the slot of the work area
// that holds its forward transform (fft_fast_no_slot: none, made here).
struct operand {
    const double* elements;
    int slot;
};

// A product's outputs before their normalization: the rounding error, and
// whether the quick rounding took them all, so that every output is whole
// and within total_carry_limit (2^50) in magnitude (f = v + 0.5 below 2^50
// has a floor of at least -2^50 and below 2^50), and output 0 is not -0:
// the normalization's steps on the total carry take such arrays without
// checking them.
struct rounded_product {
    double error;
    bool within;
};

}  // namespace fast
