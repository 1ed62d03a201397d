/*
 * Turns an optimiser script into an OptProblem in three stages: count the image and control-point
 * lines to size the vectors, read the lines in order by their first letter, then copy linked
 * values between images. The line parsers share a cursor protocol: a key reader takes the value
 * after the key and moves the cursor past it, even if the value cannot be read, so the loops keep
 * advancing. Each image slot has a state beside its value: 1 marks it for optimisation, and 2 or
 * more links it to image state - 2. Messages go through a per-thread target, so parses on
 * different threads keep their texts apart.
 */
#include "optimizer/script_parser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Where this thread's parse sends its diagnostics: standard output, or a text kept for later.
thread_local std::string* t_diagnostics = nullptr;

void Diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Diagnostic(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (!t_diagnostics) {
    std::vprintf(format, args);
  } else {
    char buf[kMaxScriptLine + 128];
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    // The return value is the length the full message would have had, so it is capped at what the
    // buffer really holds, less the terminator.
    if (n > 0) t_diagnostics->append(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
  }
  va_end(args);
}

bool IsSpace(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }

// The value text after a key starting at `cursor`; moves `cursor` past it.
std::string TakeValue(std::string_view line, size_t& cursor, size_t key_len) {
  size_t pos = cursor + key_len;
  if (pos > line.size()) pos = line.size();
  std::string value;
  // Quotes let a value contain blanks: at the n of n"my pic" v50 the value is my pic and the
  // cursor lands after the closing quote. Without a closing quote the value runs to the end of the
  // line.
  if (pos < line.size() && line[pos] == '"') {
    const size_t close = line.find('"', pos + 1);
    const size_t end = close == std::string_view::npos ? line.size() : close;
    value.assign(line.substr(pos + 1, end - pos - 1));
    cursor = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    size_t end = pos;
    while (end < line.size() && !IsSpace(line[end])) ++end;
    value.assign(line.substr(pos, end - pos));
    cursor = end;
  }
  return value;
}

// "%d": optional blanks, sign and digits; the value saturates instead of overflowing.
bool ScanInt(const std::string& text, int32_t& out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(begin, &end, 10);
  // No digits means failure with `out` untouched. Text after the digits is ignored, so 12.7 reads
  // as 12.
  if (end == begin) return false;
  if (v > INT32_MAX) {
    out = INT32_MAX;
  } else if (v < INT32_MIN) {
    out = INT32_MIN;
  } else {
    out = static_cast<int32_t>(v);
  }
  return true;
}

bool ScanDouble(const std::string& text, double& out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  // As with integers, `out` changes only on success, so a key without a number keeps the value set
  // before it.
  if (end == begin) return false;
  out = v;
  return true;
}

// "%ld,%ld,%ld,%ld" into four int32 values (all or nothing).
bool ScanCrop(const std::string& text, int32_t out[4]) {
  const char* p = text.c_str();
  // The numbers are gathered here first so that a failure leaves `out` as it was: 10,20,30 fails
  // at the fourth value, where the terminator stands instead of a comma.
  long v[4];
  for (int k = 0; k < 4; ++k) {
    if (k > 0) {
      if (*p != ',') return false;
      ++p;
    }
    char* end = nullptr;
    v[k] = std::strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
  }
  for (int k = 0; k < 4; ++k)
    out[k] = static_cast<int32_t>(v[k] > INT32_MAX ? INT32_MAX : v[k] < INT32_MIN ? INT32_MIN : v[k]);
  return true;
}

// Keeps control bytes from the script out of the messages. The cast matters because isprint is
// undefined for negative char values.
char Printable(char ch) { return std::isprint(static_cast<unsigned char>(ch)) ? ch : ' '; }

int TiltSlot(char axis) {
  switch (axis) {
    case 'X': return OptVariables::kTiX;
    case 'Y': return OptVariables::kTiY;
    case 'Z': return OptVariables::kTiZ;
    case 'S': return OptVariables::kTiS;
    default: return -1;
  }
}

int TranslationSlot(char axis) {
  switch (axis) {
    case 'X': return OptVariables::kTrX;
    case 'Y': return OptVariables::kTrY;
    case 'Z': return OptVariables::kTrZ;
    default: return -1;
  }
}

// Here -1 is not yet an error: T also yields it, and the v-line parser then looks at the next two
// characters to find the slot.
int SimpleSlot(char key) {
  switch (key) {
    case 'v': return OptVariables::kV;
    case 'y': return OptVariables::kY;
    case 'p': return OptVariables::kP;
    case 'r': return OptVariables::kR;
    case 'a': return OptVariables::kA;
    case 'b': return OptVariables::kB;
    case 'c': return OptVariables::kC;
    case 'd': return OptVariables::kD;
    case 'e': return OptVariables::kE;
    default: return -1;
  }
}

// Fills one image from the rest of an "i" line (cursor starts after the letter).
bool ParseImageLine(std::string_view line, int line_no, int32_t image_total, OptImage& im,
                    OptVariables& vars) {
  size_t cur = 1;
  bool bad_link = false;
  while (cur < line.size()) {
    const char key = line[cur];
    switch (key) {
      case 'w':
        ReadKeyValue(line, cur, 1, im.width);
        break;
      case 'h':
        ReadKeyValue(line, cur, 1, im.height);
        break;
      case 'f': {
        int32_t v = 0;
        if (ReadKeyValue(line, cur, 1, v)) {
          bool correction = false;
          // An unlisted projection number leaves both the projection and the correction bit as
          // they were.
          if (MapImageProjection(v, im.projection, correction) && correction)
            im.correction_mode |= 1;
        }
        break;
      }
      case 'v': case 'y': case 'p': case 'r': case 'a': case 'b': case 'c': case 'd': case 'e': {
        const int slot = SimpleSlot(key);
        // For these keys only a link outside the image range rejects the line; the tilt and
        // translation keys below also reject an unreadable value.
        ReadLinkOrValue(line, cur, 1, vars.slot[slot], SlotValue(im, slot), image_total, bad_link);
        if (bad_link) return false;
        // The presence of the key raises the flag, whatever its value, so a0 raises it too.
        if (key == 'a' || key == 'b' || key == 'c') im.radial_on = 1;
        if (key == 'd') im.hshift_on = 1;
        if (key == 'e') im.vshift_on = 1;
        break;
      }
      case 'T': {
        // Past the end of the line both characters read as '\0', which matches no kind or axis.
        const char kind = cur + 1 < line.size() ? line[cur + 1] : '\0';
        const char axis = cur + 2 < line.size() ? line[cur + 2] : '\0';
        if (kind == 'i') {
          const int slot = TiltSlot(axis);
          if (slot < 0) {
            Diagnostic("Unkonwn parameter Ti%c in script: Line %d\n", Printable(axis), line_no);
            return false;
          }
          im.tilt_on = 1;
          if (slot == OptVariables::kTiS && cur + 3 < line.size() && line[cur + 3] == '=' &&
              im.tilt_scale == 0.0)
            return false;  // a link cannot repair a zero scale
          if (!ReadLinkOrValue(line, cur, 3, vars.slot[slot], SlotValue(im, slot), image_total,
                               bad_link))
            return false;
        } else if (kind == 'r') {
          const int slot = TranslationSlot(axis);
          if (slot < 0) {
            Diagnostic("Unknown translation parameter Tr%c in script: Line %d\n", Printable(axis),
                        line_no);
            return false;
          }
          if (!ReadLinkOrValue(line, cur, 3, vars.slot[slot], SlotValue(im, slot), image_total,
                               bad_link))
            return false;
          // Unlike the tilt flag, this one depends on the values: a Tr key that reads zero does
          // not raise it by itself.
          if (im.trans_x != 0.0 || im.trans_y != 0.0 || im.trans_z != 0.0) im.translation_on = 1;
        } else {
          ++cur;
        }
        break;
      }
      case 'n': {
        std::string name = ReadKeyText(line, cur, 1);
        if (name.size() > kMaxOptImageName) name.resize(kMaxOptImageName);
        im.name = std::move(name);
        break;
      }
      case 'C':
      case 'S': {
        const std::string text = TakeValue(line, cur, 1);
        // Both keys store the rectangle, but only C switches cropping on, and only after all four
        // numbers were read.
        if (ScanCrop(text, im.crop) && key == 'C') im.crop_on = 1;
        break;
      }
      default:
        // An unknown key is passed one character at a time, so the characters of its value are
        // tried as keys as well. A new key whose value may contain letters needs a case of its
        // own.
        ++cur;
        break;
    }
  }
  return true;
}

// Marks the values named on a "v" line; `images_so_far` bounds the image numbers.
bool ParseVariablesLine(std::string_view line, int line_no, int32_t images_so_far,
                        std::vector<OptVariables>& variables, int32_t& count) {
  // Reads entries such as y1 or TrX2, a key followed by an image number. The bound is the count of
  // image lines read so far, so a v line can name only images described above it.
  size_t cur = 1;
  while (cur < line.size()) {
    const char key = line[cur];
    int slot = SimpleSlot(key);
    size_t key_len = 1;
    if (key == 'T') {
      const char kind = cur + 1 < line.size() ? line[cur + 1] : '\0';
      const char axis = cur + 2 < line.size() ? line[cur + 2] : '\0';
      if (kind == 'i') {
        slot = TiltSlot(axis);
        if (slot < 0) {
          Diagnostic("Unknown variable name variable to optimize Ti%c in script: Line %d\n",
                      Printable(axis), line_no);
          return false;
        }
      } else if (kind == 'r') {
        slot = TranslationSlot(axis);
        if (slot < 0) {
          Diagnostic("Unknown variable name variable to optimize Tr%c in script: Line %d\n",
                      Printable(axis), line_no);
          return false;
        }
      } else {
        Diagnostic("Unkonwn parameter T%c in script: Line %d\n", Printable(kind), line_no);
        return false;
      }
      key_len = 3;
    }
    if (slot < 0) {
      // Blanks between entries and characters that are no key are passed here.
      ++cur;
      continue;
    }
    int32_t k = -1;
    if (!ReadKeyValue(line, cur, key_len, k)) return false;
    if (k < 0 || k >= images_so_far) return false;
    int32_t& s = variables[static_cast<size_t>(k)].slot[slot];
    // A slot already marked or linked rejects the line. Each slot is therefore counted once, which
    // keeps `count` equal to the number of slots holding 1, the equality PackVariables checks
    // before it writes.
    if (s != 0) return false;
    s = 1;
    ++count;
  }
  return true;
}

}  // namespace

// Gives parsing, link copying and packing one mapping from slot to field. Slots a, b and c run
// backwards through radial entries 3, 2 and 1; entry 0 has no slot because it is computed from
// them. Any unlisted slot, -1 included, ends at trans_z, so callers must rule out -1 first.
double& SlotValue(OptImage& im, int slot) {
  switch (slot) {
    case OptVariables::kV: return im.hfov;
    case OptVariables::kY: return im.yaw;
    case OptVariables::kP: return im.pitch;
    case OptVariables::kR: return im.roll;
    case OptVariables::kA: return im.radial[0][3];
    case OptVariables::kB: return im.radial[0][2];
    case OptVariables::kC: return im.radial[0][1];
    case OptVariables::kD: return im.hshift[0];
    case OptVariables::kE: return im.vshift[0];
    case OptVariables::kTiX: return im.tilt_x;
    case OptVariables::kTiY: return im.tilt_y;
    case OptVariables::kTiZ: return im.tilt_z;
    case OptVariables::kTiS: return im.tilt_scale;
    case OptVariables::kTrX: return im.trans_x;
    case OptVariables::kTrY: return im.trans_y;
    default: return im.trans_z;
  }
}

double SlotValue(const OptImage& im, int slot) {
  // The cast only reuses the mapping above: that overload writes nothing, and the value is
  // returned as a copy.
  return SlotValue(const_cast<OptImage&>(im), slot);
}

// Translates a script's image projection number. On false, `code` is unchanged while `correction`
// is already cleared; for example 20 becomes 26, and 5 is refused.
bool MapImageProjection(int32_t v, int32_t& code, bool& correction) {
  correction = false;
  switch (v) {
    case 0: case 2: case 3: case 7: case 8: case 10: case 21:
      code = v;
      return true;
    case 1: case 4:
      code = v;
      correction = true;
      return true;
    case 20:
      code = 26;
      return true;
    default:
      return false;
  }
}

// The panorama numbering differs from the image one: the script number indexes the table, so 2
// becomes 4 and 6 becomes 12. Numbers outside 0 to 20 are returned unchanged.
int32_t MapPanoProjection(int32_t v) {
  static const int32_t kCodes[] = {0,  1,  4,  3,  10, 11, 12, 14, 15, 16, 17,
                                   18, 19, 20, 8,  21, 22, 23, 24, 25, 26};
  if (v >= 0 && v < static_cast<int32_t>(sizeof(kCodes) / sizeof(kCodes[0]))) return kCodes[v];
  return v;
}

// Must split lines exactly as the main parse loop does, because its results size the vectors which
// that loop indexes without a further check. A last line without a newline counts; empty lines do
// not.
int32_t CountLinesStartingWith(std::string_view text, char letter) {
  int32_t count = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start && text[start] == letter) ++count;
    start = end + 1;
  }
  return count;
}

bool ReadKeyValue(std::string_view line, size_t& cursor, size_t key_len, int32_t& target) {
  return ScanInt(TakeValue(line, cursor, key_len), target);
}

bool ReadKeyValue(std::string_view line, size_t& cursor, size_t key_len, double& target) {
  return ScanDouble(TakeValue(line, cursor, key_len), target);
}

std::string ReadKeyText(std::string_view line, size_t& cursor, size_t key_len) {
  return TakeValue(line, cursor, key_len);
}

// False covers two cases that `bad_link` tells apart: text that cannot be read, and a link to an
// image outside 0 to max_image - 1. A valid link leaves `value` alone until the links are
// resolved.
bool ReadLinkOrValue(std::string_view line, size_t& cursor, size_t key_len, int32_t& link_slot,
                     double& value, int32_t max_image, bool& bad_link) {
  bad_link = false;
  const std::string text = TakeValue(line, cursor, key_len);
  if (!text.empty() && text[0] == '=') {
    int32_t k = 0;
    if (!ScanInt(text.substr(1), k)) return false;
    if (k < 0 || k >= max_image) {
      bad_link = true;
      return false;
    }
    // The offset of 2 keeps links clear of states 0 and 1: =0 is stored as 2 and =3 as 5.
    link_slot = k + 2;
    return true;
  }
  return ScanDouble(text, value);
}

int32_t ParsePanoLine(OptImage& pano, std::string_view rest) {
  // The helpers address keys by their position in a line; give them one that starts with
  // the line letter.
  const std::string line = "p" + std::string(rest);
  size_t cur = 1;
  while (cur < line.size()) {
    switch (line[cur]) {
      case 'w':
        ReadKeyValue(line, cur, 1, pano.width);
        break;
      case 'h':
        ReadKeyValue(line, cur, 1, pano.height);
        break;
      case 'f': {
        int32_t v = 0;
        if (ReadKeyValue(line, cur, 1, v)) {
          // This is still the script's own number; the caller translates it after the whole line
          // is read, so the test below compares script numbers too.
          pano.projection = v;
          if (v == 1 || v == 4) pano.correction_mode |= 1;
        }
        break;
      }
      case 'v':
        ReadKeyValue(line, cur, 1, pano.hfov);
        break;
      case 'n': {
        std::string name = ReadKeyText(line, cur, 1);
        if (name.size() > kMaxOptImageName) name.resize(kMaxOptImageName);
        pano.name = std::move(name);
        break;
      }
      default:
        ++cur;
        break;
    }
  }
  return 0;
}

int32_t ParseControlPointLine(OptControlPoint& cp, std::string_view rest) {
  if (rest.empty()) return -1;
  const std::string line = "c" + std::string(rest);
  bool has_n = false, has_N = false, has_x = false, has_y = false, has_X = false, has_Y = false;
  size_t cur = 1;
  while (cur < line.size()) {
    switch (line[cur]) {
      case 'n':
        // Accumulating with |= means that a later repeat with an unreadable value does not cancel
        // a number already read.
        has_n |= ReadKeyValue(line, cur, 1, cp.n);
        break;
      case 'N':
        has_N |= ReadKeyValue(line, cur, 1, cp.N);
        break;
      case 'i': {
        int32_t v = 0;
        if (ReadKeyValue(line, cur, 1, v)) {
          // This key places both ends of the pair on the same image, standing in for n and N
          // together.
          cp.n = v;
          cp.N = v;
          has_n = has_N = true;
        }
        break;
      }
      case 'x':
        has_x |= ReadKeyValue(line, cur, 1, cp.x);
        break;
      case 'y':
        has_y |= ReadKeyValue(line, cur, 1, cp.y);
        break;
      case 'X':
        has_X |= ReadKeyValue(line, cur, 1, cp.X);
        break;
      case 'Y':
        has_Y |= ReadKeyValue(line, cur, 1, cp.Y);
        break;
      case 't':
        ReadKeyValue(line, cur, 1, cp.type);
        break;
      default:
        ++cur;
        break;
    }
  }
  // All six values are required, in any order: n0 N1 x10 y20 X30 Y40 passes, and without Y40 it
  // fails. The type is optional and keeps what the caller set, but a negative one is refused.
  if (!(has_n && has_N && has_x && has_y && has_X && has_Y) || cp.type < 0) return -1;
  return 0;
}

int32_t ParseOptimizerScript(std::string_view script, OptProblem& problem,
                             std::string* diagnostics) {
  // The earlier target is put back afterwards, so a caller's own redirection outlasts this call. A
  // null `diagnostics` selects standard output.
  std::string* const previous = t_diagnostics;
  t_diagnostics = diagnostics;
  const int32_t r = ParseOptimizerScript(script, problem);
  t_diagnostics = previous;
  return r;
}

int32_t ParseOptimizerScript(std::string_view script, OptProblem& problem) {
  // Knowing the total in advance lets an image line link to an image described further down.
  const int32_t image_total = CountLinesStartingWith(script, 'i');
  const int32_t cp_total = CountLinesStartingWith(script, 'c');
  problem.Release();
  try {
    problem.images.assign(static_cast<size_t>(image_total), OptImage());
    problem.variables.assign(static_cast<size_t>(image_total), OptVariables());
    problem.control_points.assign(static_cast<size_t>(cp_total), OptControlPoint());
  } catch (const std::bad_alloc&) {
    Diagnostic("ERROR\n");
    return -1;
  }
  InitOptImage(problem.panorama);

  int32_t next_image = 0;
  int32_t next_cp = 0;
  int32_t var_count = 0;
  int line_no = 0;
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    const std::string_view line = script.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    // Empty lines are not counted, so the number in a message is the position among non-empty
    // lines.
    ++line_no;
    if (line.size() > kMaxScriptLine) {
      Diagnostic("Line %d of the script is longer than %zu characters\n", line_no,
                  kMaxScriptLine);
      return -1;
    }
    switch (line[0]) {
      case 'p': {
        OptImage& pano = problem.panorama;
        // These are the defaults for a panorama line that omits f or v, so they must be set before
        // it is read.
        pano.projection = 2;
        pano.hfov = 360;
        ParsePanoLine(pano, line.substr(1));
        pano.radial[0][0] = 1.0 - (pano.radial[0][1] + pano.radial[0][2] + pano.radial[0][3]);
        pano.projection = MapPanoProjection(pano.projection);
        // Script projections 0 and 6 arrive here as 0 and 12 and need a field of view below 180
        // degrees. With the default of 360, a line that gives f0 but no v is refused.
        if ((pano.projection == 0 || pano.projection == 12) && pano.hfov >= 180.0) return -1;
        break;
      }
      case 'i': {
        const size_t k = static_cast<size_t>(next_image);
        if (!ParseImageLine(line, line_no, image_total, problem.images[k], problem.variables[k]))
          return -1;
        ++next_image;
        break;
      }
      case 'v':
        // Passing next_image rather than the total is what ties a v line to the image lines before
        // it.
        if (line.size() > 1 &&
            !ParseVariablesLine(line, line_no, next_image, problem.variables, var_count))
          return -1;
        break;
      case 'c': {
        OptControlPoint& cp = problem.control_points[static_cast<size_t>(next_cp)];
        cp.type = 0;
        if (ParseControlPointLine(cp, line.substr(1)) != 0) return -1;
        ++next_cp;
        break;
      }
      default:
        break;
    }
  }
  problem.variable_count = var_count;

  // A point on an image the script does not describe would be mapped through no camera.
  for (int32_t k = 0; k < cp_total; ++k) {
    const OptControlPoint& cp = problem.control_points[static_cast<size_t>(k)];
    if (cp.n < 0 || cp.n >= image_total || cp.N < 0 || cp.N >= image_total) {
      Diagnostic("Control point %d names an image outside the script (%d, %d)\n", k, cp.n, cp.N);
      return -1;
    }
  }

  static const int kResolveOrder[] = {
      OptVariables::kY,   OptVariables::kP,   OptVariables::kR,   OptVariables::kV,
      OptVariables::kA,   OptVariables::kB,   OptVariables::kC,   OptVariables::kD,
      OptVariables::kE,   OptVariables::kTiX, OptVariables::kTiY, OptVariables::kTiZ,
      OptVariables::kTiS, OptVariables::kTrX, OptVariables::kTrY, OptVariables::kTrZ};
  // Images are resolved in ascending order. If image 2 links to 1 and 1 to 0, image 2 receives the
  // value of image 0, because image 1 was settled first; a link to a later image copies the value
  // that image holds at that moment. Slots copy only their own kind, so the slot order does not
  // affect the result.
  for (int32_t i = 0; i < image_total; ++i) {
    OptImage& im = problem.images[static_cast<size_t>(i)];
    const OptVariables& vars = problem.variables[static_cast<size_t>(i)];
    for (int slot : kResolveOrder) {
      const int32_t s = vars.slot[slot];
      if (s >= 2) SlotValue(im, slot) = SlotValue(problem.images[static_cast<size_t>(s - 2)], slot);
    }
    // Computed after the links are copied, since they may change the other three. It makes the
    // four coefficients sum to 1: with a 0.01, b -0.03 and c 0 it becomes 1.02.
    im.radial[0][0] = 1.0 - (im.radial[0][1] + im.radial[0][2] + im.radial[0][3]);
    // The slots address channel 0 only, so the other two channels take its final values here.
    for (int ch = 1; ch < 3; ++ch) {
      for (int j = 0; j < 4; ++j) im.radial[ch][j] = im.radial[0][j];
      im.hshift[ch] = im.hshift[0];
      im.vshift[ch] = im.vshift[0];
    }
  }
  return 0;
}
