// The 5 x 5 binomial filter of every pyramid step, the outer product of (1, 4, 6, 4, 1)
// with itself: tap (m, n), m and n in -2 .. 2, weighs kGaussTaps[(n + 2) * 5 + m + 2].

__constant int kGaussTaps[25] = {1, 4,  6,  4,  1, 4, 16, 24, 16, 4, 6, 24, 36,
                                 24, 6, 4, 16, 24, 16, 4, 1, 4,  6,  4, 1};

