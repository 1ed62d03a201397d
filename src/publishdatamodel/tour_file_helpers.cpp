/*
 * Makes the names under which user files are stored in a tour and reads the stage size of an SWF
 * file. The name functions split a path's last component at its last dot. ReadFile opens a file
 * for ReadStream, which reads just enough bytes for ParseRect and sets Width and Height only once
 * each check has passed.
 */
#include "publishdatamodel/tour_file_helpers.h"

#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zstream.h>

namespace {

// The last component of a path: on this system a path separates its components with '/'.
wxString LastComponent(const wxString& path) { return path.AfterLast('/'); }

// The stage rectangle takes at most 5 + 4 x 31 bits.
constexpr size_t kMaxRectBytes = 17;

// One Read may deliver fewer bytes than asked, so this repeats until n are there; a smaller result
// means the data ran out.
size_t ReadUpTo(wxInputStream& in, unsigned char* buf, size_t n) {
  size_t got = 0;
  while (got < n && in.IsOk() && !in.Eof()) {
    in.Read(buf + got, n - got);
    if (in.LastRead() == 0) break;
    got += in.LastRead();
  }
  return got;
}

}  // namespace

void ReplaceUnsafeCharacters(wxString& text) {
  for (const char c : {'?', ':', '/', '\\', '.', '%', '&', '=', '*', '(', ')'}) {
    text.Replace(wxString(c), "_");
  }
}

wxString FileExtension(const wxString& path) {
  const wxString last = LastComponent(path);
  const int dot = last.Find('.', true);
  return dot == wxNOT_FOUND ? wxString() : last.Mid(dot + 1);
}

wxString SafeFileName(const wxString& path) {
  const wxString last = LastComponent(path);
  const int dot = last.Find('.', true);
  wxString name = dot == wxNOT_FOUND ? last : last.Left(dot);
  const wxString ext = dot == wxNOT_FOUND ? wxString() : last.Mid(dot + 1);
  ReplaceUnsafeCharacters(name);
  // The split dropped the final dot, so it is put back: "a.b." splits into "a.b" and "", and
  // becomes "a_b.".
  if (path.EndsWith(".")) {
    name += ".";
  } else if (!ext.empty()) {
    name += "." + ext;
  }
  return name;
}

bool CSWFFile::ReadFile(const wxString& path) {
  wxLogNull quiet;  // a missing file is an answer here, not an error to show
  wxFileInputStream in(path);
  if (!in.IsOk()) return false;
  return ReadStream(in);
}

bool CSWFFile::ReadStream(wxInputStream& stream) {
  unsigned char head[8];
  if (ReadUpTo(stream, head, 3) != 3) return false;
  const bool compressed = head[0] == 'C';
  if (!(compressed || head[0] == 'F') || head[1] != 'W' || head[2] != 'S') return false;
  // These bytes are plain in both forms and must be consumed before inflating starts.
  if (ReadUpTo(stream, head + 3, 5) != 5) return false;  // version, FileLength
  unsigned char rect[kMaxRectBytes];
  size_t got = 0;
  if (compressed) {
    wxZlibInputStream body(stream, wxZLIB_ZLIB);
    got = ReadUpTo(body, rect, sizeof rect);
  } else {
    got = ReadUpTo(stream, rect, sizeof rect);
  }
  unsigned xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  if (!ParseRect(rect, got, xmin, xmax, ymin, ymax)) return false;
  // SWF counts twentieths of a pixel: 0 to 11000 gives 550. Widening first keeps the unsigned
  // subtraction from wrapping.
  Width = static_cast<int>((static_cast<long long>(xmax) - xmin) / 20);
  Height = static_cast<int>((static_cast<long long>(ymax) - ymin) / 20);
  return true;
}

bool CSWFFile::ParseRect(const unsigned char* bytes, size_t length, unsigned& xmin,
                         unsigned& xmax, unsigned& ymin, unsigned& ymax) {
  if (length < 1) return false;
  const unsigned bits = bytes[0] >> 3;
  // Rounds up to whole bytes: a field size of 15 takes 65 bits, so 9 bytes.
  if ((5 + 4 * bits + 7) / 8 > length) return false;
  size_t pos = 5;  // bit position
  auto field = [&]() {
    unsigned v = 0;
    for (unsigned i = 0; i < bits; ++i, ++pos) {
      v = (v << 1) | ((bytes[pos / 8] >> (7 - pos % 8)) & 1u);
    }
    return v;
  };
  xmin = field();
  xmax = field();
  ymin = field();
  ymax = field();
  return true;
}
