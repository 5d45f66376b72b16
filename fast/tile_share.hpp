// A long transform's tiles shared among the parts of a split (threads/
// pool.hpp): each sweep hands its tiles out among the parts as they go
// (claimed_tiles), and the parts meet between sweeps, since a sweep reads
// what the one before it wrote anywhere in the array. A tile's results do
// not depend on which thread works it, so a product's outputs are the same
// bit for bit for any number of parts. The end of a product gathers the
// parts' rounding errors and range marks, so that every part takes the
// same decision on the exact rounding and returns the same result.
#pragma once

#include "threads/pool.hpp"

namespace fast {

struct tile_share {
    int part = 0;
    int parts = 1;

    // Waits for the other parts: after a sweep, before the next reads.
    void meet() const
    {
        if (parts > 1) {
            parts_meet();
        }
    }
};

// The tiles 0 .. tiles - 1 of a sweep that one part works, one at a time:
// runs of them claimed as the part goes (item_claims, threads/pool.hpp),
// its own equal share first, then what the other parts have not reached.
// With one part, all of them in order.
class claimed_tiles {
public:
    claimed_tiles(const tile_share& share, int tiles) : claims_(share.part, share.parts, tiles) {}

    // The next tile in index; false when the sweep has none left to claim.
    bool next(int& index)
    {
        int one = 0;
        return claims_.take(1, index, one);
    }

private:
    item_claims claims_;
};

// A part's rounding of its outputs: its largest error and whether one of
// its outputs was too large for the quick rounding.
struct rounding_share {
    double error;
    bool outside;
};

// The rounding of all the parts (round 0: the quick rounding, 1: the
// exact one), each part handing in its own: the largest error of all, in
// part order, and whether any part had an output outside. Every part gets
// the same. With one part, its own.
rounding_share gather_rounding(const tile_share& share, int round, rounding_share own);

}  // namespace fast
