/*
 * Finds where a file name's extension starts and judges a mask file from its header, without
 * decoding any pixels here. The three name functions share ExtensionStart, so they agree on what
 * counts as an extension. CheckMaskFile starts from the kUnreadable verdict and replaces it only
 * after the header has been read and is a PNG's.
 */
#include "velquin/photoedit/model/mask_rules.h"

#include <wx/translation.h>

#include "cached_file_image/photo_file.h"

namespace velquin {

namespace {

// Where the file name starts: after the last separator.
std::size_t NameStart(const wxString& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == wxString::npos ? 0 : slash + 1;
}

std::size_t ExtensionStart(const wxString& path) {
  const std::size_t dot = path.find_last_of('.');
  // A dot in a folder name does not count: in "a.b/mask" the dot is at 1 and the name starts at 4,
  // so the result is npos.
  if (dot == wxString::npos || dot < NameStart(path)) return wxString::npos;
  return dot;
}

}  // namespace

wxString FileNameExtension(const wxString& path) {
  const std::size_t dot = ExtensionStart(path);
  return dot == wxString::npos ? wxString() : path.substr(dot);
}

bool HasPngExtension(const wxString& path) {
  return FileNameExtension(path).IsSameAs(".png", false);
}

wxString WithoutExtension(const wxString& path) {
  const std::size_t dot = ExtensionStart(path);
  return dot == wxString::npos ? path : path.substr(0, dot);
}

MaskFileCheck CheckMaskFile(const std::string& path, int width, int height) {
  MaskFileCheck check;
  PhotoHeader header;
  try {
    header = ReadPhotoHeader(path);
  } catch (const std::exception& e) {
    check.reason = e.what();
    return check;
  }
  if (header.format != PhotoFormat::kPng) {
    // Width and height stay 0 here, although the header was read.
    check.reason =
        wxString::Format(_("%s: not a PNG image"), wxString::FromUTF8(path)).utf8_string();
    return check;
  }
  check.width = header.width;
  check.height = header.height;
  if (header.width != width || header.height != height) {
    check.verdict = MaskFileVerdict::kWrongSize;
  } else if (header.bands != 2 && header.bands != 4) {
    // Two bands are grey with alpha, four are RGB with alpha.
    check.verdict = MaskFileVerdict::kNoAlpha;
  } else {
    check.verdict = MaskFileVerdict::kFits;
  }
  return check;
}

}  // namespace velquin
