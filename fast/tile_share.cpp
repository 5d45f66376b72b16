#include "fast/tile_share.hpp"

#include "bignum/long_number.hpp"

namespace fast {

namespace {

// One slot per part and round: each part writes its own before the meeting
// and reads them all after it; the two rounds of one product use
// different slots, and products follow one another with the split's end
// between them.
rounding_share handed_in[2][max_threads];

}  // namespace

rounding_share gather_rounding(const tile_share& share, int round, rounding_share own)
{
    if (share.parts == 1) {
        return own;
    }
    handed_in[round][share.part] = own;
    share.meet();
    rounding_share all{0.0, false};
    for (int part = 0; part < share.parts; ++part) {
        all.error = max2(all.error, handed_in[round][part].error);
        all.outside = all.outside || handed_in[round][part].outside;
    }
    return all;
}

}  // namespace fast
