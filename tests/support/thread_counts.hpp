// For the tests that run the arithmetic with several thread counts: the
// count is set per case and restored after the test, with the digit
// globals.
#pragma once

#include "support/digit_globals.hpp"
#include "threads/pool.hpp"

#include <gtest/gtest.h>

// One to four threads, whatever the machine has: more threads than CPUs
// must give the same results too.
inline constexpr int thread_counts[] = {1, 2, 3, 4};

class ThreadCountTest : public DigitGlobalsTest {
protected:
    void SetUp() override
    {
        DigitGlobalsTest::SetUp();
        saved_ = thread_count();
    }
    void TearDown() override
    {
        set_thread_count(saved_);
        DigitGlobalsTest::TearDown();
    }

private:
    int saved_ = 1;
};
