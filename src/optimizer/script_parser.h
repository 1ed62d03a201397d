#pragma once
// Parser of the optimiser script, the line format every optimiser stage hands to the solver:
//   p  the output panorama      (w h f v n)
//   i  one image                (w h f v y p r a b c d e TiX TiY TiZ TiS TrX TrY TrZ n C S)
//   v  values to optimise       (key + image number, e.g. "v y1 p1 r1")
//   c  one control point        (n N i x y X Y t)
// A key is followed directly by its value; "=k" instead of a value links the quantity to
// image k. Any other line is ignored. Diagnostics go to standard output.
//
// Pure functions; any thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "optimizer/opt_problem.h"

// Longest line the format allows; a longer one fails the parse.
inline constexpr size_t kMaxScriptLine = 1024;

// Fills `problem` from `script`: 0 on success, -1 on failure (the problem is then partly
// filled). Besides the format's own rules, a link or a control point that names an image
// outside the script fails the parse.
int32_t ParseOptimizerScript(std::string_view script, OptProblem& problem);
// The same with the diagnostics appended to `diagnostics` instead of printed.
int32_t ParseOptimizerScript(std::string_view script, OptProblem& problem,
                             std::string* diagnostics);

// Number of non-empty lines whose first character is `letter`.
int32_t CountLinesStartingWith(std::string_view text, char letter);

// The helpers below take `cursor` at the first character of a key of `key_len` characters
// within `line` and move it past the key's value (a bare word, or a text in double quotes).

// True when the value scans as one number ("%d" / "%lf" rules); `target` is unchanged otherwise.
bool ReadKeyValue(std::string_view line, size_t& cursor, size_t key_len, int32_t& target);
bool ReadKeyValue(std::string_view line, size_t& cursor, size_t key_len, double& target);
// The value text itself (quotes removed).
std::string ReadKeyText(std::string_view line, size_t& cursor, size_t key_len);

// Either "=k" (stores k + 2 in `link_slot`) or a real value (into `value`). False when neither
// scans; `max_image` bounds k (k >= max_image or k < 0 is refused and reported by `bad_link`).
bool ReadLinkOrValue(std::string_view line, size_t& cursor, size_t key_len, int32_t& link_slot,
                     double& value, int32_t max_image, bool& bad_link);

// Reads the keys of the rest of a "p" line (after the letter) into `panorama`; returns 0. The
// projection stays the script value (MapPanoProjection turns it into a code).
int32_t ParsePanoLine(OptImage& panorama, std::string_view rest);

// The rest of a "c" line (after the letter): 0, or -1 when a key is missing or the type is
// negative.
int32_t ParseControlPointLine(OptControlPoint& cp, std::string_view rest);

// Remaps a script projection value of an "i" line; false when the value has no meaning there.
bool MapImageProjection(int32_t script_value, int32_t& code, bool& correction);
// Remaps a script projection value of a "p" line.
int32_t MapPanoProjection(int32_t script_value);

// The value of one OptVariables slot's quantity in `image`.
double& SlotValue(OptImage& image, int slot);
double SlotValue(const OptImage& image, int slot);
