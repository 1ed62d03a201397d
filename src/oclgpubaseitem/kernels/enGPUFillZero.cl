// Zero fills of the whole-image programs: masks and images (scalar and four-element), the
// signed pyramid levels (short4 for 8-bit renders, int4 for 16-bit) and the feather sums
// (ushort4, uint4). Assembled after shared/fill_zero.cl.

FILL_ZERO(FillZero_UCHAR, uchar)
FILL_ZERO(FillZero_USHORT, ushort)
FILL_ZERO(FillZero_UCHAR4, uchar4)
FILL_ZERO(FillZero_SHORT4, short4)
FILL_ZERO(FillZero_USHORT4, ushort4)
FILL_ZERO(FillZero_INT4, int4)
FILL_ZERO(FillZero_UINT4, uint4)
