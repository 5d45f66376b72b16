// GMP integers and rationals that clear themselves.
#pragma once

#include <gmp.h>

// Integer and Rational initialize a GMP mpz_t or mpq_t on construction and clear it on
// destruction; copying is deleted so two objects never clear one value, and callers hand the
// member v to GMP calls.
struct Integer {
    Integer() { mpz_init(v); }
    ~Integer() { mpz_clear(v); }
    Integer(const Integer&) = delete;
    Integer& operator=(const Integer&) = delete;
    mpz_t v;
};

struct Rational {
    Rational() { mpq_init(v); }
    ~Rational() { mpq_clear(v); }
    Rational(const Rational&) = delete;
    Rational& operator=(const Rational&) = delete;
    mpq_t v;
};
