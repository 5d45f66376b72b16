// Passes over arrays of doubles that the run's threads share: the search
// for the leading zeros of an array, copies (between disjoint arrays, and
// downward within one array) and fills. Each gives exactly what the plain
// one-thread loop gives; from split_from entries on the threads take parts
// of it, shorter passes run on the calling thread alone.
#pragma once

// The number of zeros (of either sign) at the start of e[0 .. count - 1];
// count when all are zeros.
int shared_leading_zero_count(const double* e, int count);

// dst[i] = src[i] for i = 0 .. count - 1, where the two arrays do not
// overlap.
void shared_copy(const double* src, double* dst, int count);

// dst[i] = src[i] for i = 0 .. count - 1 in ascending order, where dst
// lies below src and the two overlap (0 < src - dst < count).
void shared_move_down(const double* src, double* dst, int count);

// dst[i] = value for i = 0 .. count - 1; nothing for count <= 0.
void shared_fill(double value, double* dst, int count);
