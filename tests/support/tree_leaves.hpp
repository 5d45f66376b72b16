// The leaves of an arctangent step's product tree, laid out as a step lays
// them out, for the tests that run the tree's merge levels directly.
#pragma once

// Terms c .. c + n/4 - 1 of arctan(1/x): term t (from 1) in the window of
// elements 4t-3 .. 4t of drm_num and drm_den, its sign and its odd
// denominator in the window's last element, the denominator's window
// normalized; X = x^2 in work_t[1..4].
void lay_out_leaves(long x, int n, long c);
