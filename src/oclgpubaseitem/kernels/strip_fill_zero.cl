// Zero fills of the strip-wise programs. Assembled after shared/fill_zero.cl.

FILL_ZERO(FillZero_UCHAR4, uchar4)
FILL_ZERO(FillZero_UCHAR, uchar)
FILL_ZERO(FillZero_USHORT4, ushort4)
FILL_ZERO(FillZero_USHORT, ushort)
FILL_ZERO(FillZero_SHORT4, short4)
FILL_ZERO(FillZero_INT4, int4)
FILL_ZERO(FillZero_FLOAT4, float4)
FILL_ZERO(FillZero_SHORT, short)
FILL_ZERO(FillZero_INT, int)
