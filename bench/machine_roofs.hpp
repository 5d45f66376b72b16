// The two roofs of a product on this machine, each measured on one thread
// on the instruction path the fast kernels take (simd_path_in_use):
// - arithmetic: the vector additions, subtractions and multiplications of
//   the butterflies (two multiplications to three additions or
//   subtractions, never FMA) on values held in registers, in independent
//   chains enough to keep every port busy;
// - streaming: an in-place sweep (load, add, store) over a buffer of a
//   given size, as the transforms' sweeps pass over their arrays, counting
//   the bytes read and the bytes written.
#pragma once

#include "fast/dispatch.hpp"

#include <cstddef>

// The fastest rate of the register loop, in double operations a second.
double arithmetic_roof_flops();

// The fastest rate of in-place sweeps over `bytes` bytes (a multiple of 64),
// in bytes read plus written a second.
double streaming_bytes_per_second(std::size_t bytes);

// The path's name and the doubles in one of its vectors.
const char* path_name(simd_path path);
int path_lanes(simd_path path);
