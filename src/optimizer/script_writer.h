#pragma once
// The script lines the optimiser stages write. Their text is part of the contract between
// the stages and the solver (and of the files kept in the work folder), so the formats are
// fixed: six-decimal reals, the double blank before "b" on a full image line, "=0" links.
// Pure functions; any thread.
#include <cstdint>
#include <string>

// Script projection of a lens type (image_type): 3 normal -> 0, 2 full-frame fisheye -> 3,
// 0 circular and 1 drum fisheye -> 2; -1 for any other value.
int32_t ScriptFormatCode(int32_t image_type);

// "p w.. h.. f2 v360 u20 n"JPEG g0 q100"" (equirectangular, 360 degrees).
std::string PanoScriptLine(int32_t width, int32_t height);

// An image line with every value written out.
std::string FullImageScriptLine(int32_t width, int32_t height, int32_t format, double yaw,
                                double pitch, double roll, double hfov, double a, double b,
                                double c, double d, double e);

// An image at orientation 0 whose lens is linked to image `anchor` (0 in the alignment); with
// `own_hfov` it keeps its own hfov.
std::string LinkedImageScriptLine(int32_t width, int32_t height, int32_t format, int32_t anchor,
                                  bool own_hfov, double hfov);

// A point pair (x, y) in image n and (X, Y) in image N.
std::string ControlPointScriptLine(int32_t n, int32_t N, double x, double y, double X, double Y);
