/*
 * Turns a VeroDediFileEdits record into XML text and back. Writing goes from BuildDocument through
 * VeroDediFileText, which serialises in memory, to WriteVeroDediFile, which replaces the file in
 * one commit. Reading walks the root's children and hands numbers to ParseWhole or ParseReal, with
 * ReadYpr taking the rotation part and IsRotationMatrix judging its matrix. A bad value costs its
 * own element or record, while a file that doesn't load or has another root fails as a whole. The
 * functions keep no state between calls.
 */
#include "velquin/panoramaimagepanel/model/vero_dedi_file.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <memory>
#include <sstream>

#include "platform/files.h"

namespace velquin {

namespace {

const char kRoot[] = "VeroDedi";

// printf's "%.<decimals>f" in the "C" form.
wxString Fixed(double value, int decimals) {
  std::ostringstream out;
  // A stream starts with the global C++ locale, which could bring a decimal comma or digit
  // grouping. With the classic one, 1.25 at 3 decimals is "1.250".
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(decimals) << value;
  return wxString::FromUTF8(out.str());
}

wxString Whole(long value) { return wxString::FromUTF8(std::to_string(value)); }

wxXmlNode* AddElement(wxXmlNode* parent, const char* name) {
  auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
  // The parent owns the node from here and deletes it with the tree. Children are appended, so the
  // order of calls is the order in the file.
  parent->AddChild(node);
  return node;
}

std::unique_ptr<wxXmlDocument> BuildDocument(const VeroDediFileEdits& edits) {
  auto doc = std::make_unique<wxXmlDocument>();
  doc->SetVersion("1.0");
  doc->SetFileEncoding("UTF-8");
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, kRoot);
  doc->SetRoot(root);
  // Writes the first range of 1 or more and stops: {0, 40, 60} gives a single element with range
  // 40.
  for (int range : edits.seamRanges) {
    if (range < 1) continue;
    AddElement(root, "SeamAdjust")->AddAttribute("range", Whole(range));
    break;
  }
  // The series is saved under this flag as well, so records without an active rotation don't reach
  // the file.
  if (edits.rotate) {
    wxXmlNode* ypr = AddElement(root, "YPR");
    wxXmlNode* series = AddElement(ypr, "RotateSeries");
    for (std::size_t i = 0; i < edits.series.size(); ++i) {
      const VeroDediRotation& r = edits.series[i];
      // The index in the name matters: ReadYpr accepts a record only under the number it expects
      // next.
      wxXmlNode* s = AddElement(series, ("s" + std::to_string(i)).c_str());
      s->AddAttribute("y", Fixed(r.yaw, 6));
      s->AddAttribute("p", Fixed(r.pitch, 6));
      s->AddAttribute("r", Fixed(r.roll, 6));
      s->AddAttribute("ct_x", Fixed(r.ct_x, 6));
      s->AddAttribute("ct_y", Fixed(r.ct_y, 6));
    }
    wxXmlNode* matrix = AddElement(ypr, "RotateMatrix");
    for (int i = 0; i < 9; ++i) matrix->AddAttribute(wxString::Format("m%d", i), Fixed(edits.matrix[i], 6));
  }
  if (edits.exposureActive) AddElement(root, "Exposure")->AddAttribute("value", Fixed(edits.exposure, 3));
  if (edits.contrastActive) AddElement(root, "Contrast")->AddAttribute("value", Whole(edits.contrast));
  if (edits.defogActive) AddElement(root, "Defog")->AddAttribute("value", Whole(edits.defog));
  return doc;
}

// A decimal integer (optional sign, digits, nothing else), limited to [low, high].
bool ParseWhole(const wxString& text, int low, int high, int& value) {
  // Text that isn't a number is refused, but a number out of range is limited. For 0..100, "250"
  // gives 100 and "-5" gives 0, while "12.5", "" and a lone "-" return false and leave `value` as
  // it was.
  const std::string s = text.utf8_string();
  const char* begin = s.c_str();
  const char* digits = begin + ((*begin == '+' || *begin == '-') ? 1 : 0);
  if (*digits == '\0' || !std::all_of(digits, begin + s.size(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  errno = 0;
  const long long parsed = std::strtoll(begin, nullptr, 10);  // out of range: the nearest end
  value = static_cast<int>(std::clamp<long long>(parsed, low, high));
  return true;
}

bool ParseReal(const wxString& text, double& value) {
  // ToCDouble expects a decimal point whatever the current locale. The finite test refuses "inf"
  // and "nan" where the conversion accepts them.
  return text.ToCDouble(&value) && std::isfinite(value);
}

void LogRefused(const wxString& what) {
  wxLogMessage("edit file: %s ignored", what);
}

// Matrix and series are read independently, and only an accepted matrix sets `rotate`. A refused
// matrix leaves an earlier accepted one in place.
void ReadYpr(const wxXmlNode* ypr, VeroDediFileEdits& edits) {
  for (const wxXmlNode* child = ypr->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    if (child->GetName() == "RotateMatrix") {
      std::array<float, 9> m{};
      bool ok = true;
      for (int i = 0; i < 9 && ok; ++i) {
        double v = 0;
        // A missing attribute takes its identity entry: indices 0, 4 and 8 are the diagonal. An
        // element without attributes thus reads as the identity and still sets `rotate`.
        ok = ParseReal(child->GetAttribute(wxString::Format("m%d", i), (i % 4 == 0) ? "1" : "0"), v);
        m[i] = static_cast<float>(v);
      }
      if (!ok || !IsRotationMatrix(m)) {
        LogRefused("a rotation matrix that is not a rotation");
        continue;
      }
      edits.matrix = m;
      edits.rotate = true;
    } else if (child->GetName() == "RotateSeries") {
      std::size_t expected = edits.series.size();
      for (const wxXmlNode* s = child->GetChildren(); s; s = s->GetNext()) {
        if (s->GetType() != wxXML_ELEMENT_NODE) continue;
        // Records must appear in ascending order without gaps. Given s0, s2, s1, the reader takes
        // s0, skips s2 while waiting for s1, then takes s1 and doesn't return to s2.
        if (s->GetName() != wxString::Format("s%zu", expected)) continue;
        // Counted before the values are parsed, so an unreadable s1 is dropped alone and s2 is
        // still recognised.
        ++expected;
        double v[5];
        bool ok = true;
        const char* names[5] = {"y", "p", "r", "ct_x", "ct_y"};
        for (int i = 0; i < 5 && ok; ++i) ok = ParseReal(s->GetAttribute(names[i], "0.0"), v[i]);
        if (!ok) {
          LogRefused("rotation record " + s->GetName());
          continue;
        }
        VeroDediRotation r;
        r.yaw = static_cast<float>(v[0]);
        r.pitch = static_cast<float>(v[1]);
        r.roll = static_cast<float>(v[2]);
        r.ct_x = static_cast<float>(v[3]);
        r.ct_y = static_cast<float>(v[4]);
        edits.series.push_back(r);
      }
    }
  }
}

}  // namespace

bool IsRotationMatrix(const std::array<float, 9>& m) {
  for (float v : m) {
    if (!std::isfinite(v)) return false;
  }
  // Rows of unit length at right angles (M M^T = I) and no mirror (det = +1), to the
  // precision the file keeps.
  constexpr double kTolerance = 1e-3;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += double(m[i * 3 + k]) * m[j * 3 + k];
      // Checks the dot product of rows i and j. A matrix scaled by 1.001 has diagonal products of
      // about 1.002 and is refused; the rounding to six decimals stays well within the tolerance.
      if (std::fabs(dot - (i == j ? 1.0 : 0.0)) > kTolerance) return false;
    }
  }
  const double det = double(m[0]) * (double(m[4]) * m[8] - double(m[5]) * m[7]) -
                     double(m[1]) * (double(m[3]) * m[8] - double(m[5]) * m[6]) +
                     double(m[2]) * (double(m[3]) * m[7] - double(m[4]) * m[6]);
  // The rows have passed as orthonormal, so the determinant is close to +1 or -1 and its sign
  // decides. The mirror diag(1, 1, -1) passes the loop and is refused here.
  return det > 0;
}

std::string VeroDediFileText(const VeroDediFileEdits& edits) {
  wxMemoryOutputStream out;
  if (!BuildDocument(edits)->Save(out, 2)) return std::string();
  std::string text(out.GetSize(), '\0');
  out.CopyTo(text.data(), text.size());
  return text;
}

bool WriteVeroDediFile(const std::string& path, const VeroDediFileEdits& edits) {
  const std::string text = VeroDediFileText(edits);
  // Empty text means that serialising failed, because a document always has its root. Returning
  // before the file is opened leaves the target alone.
  if (text.empty()) return false;
  VQ::Platform::ReplacingFile file(path, 0666);
  // The order matters: Commit is reached only after a complete write, so partial text never
  // replaces the old file.
  return file.IsOpen() && file.Write(text.data(), text.size()) && file.Commit();
}

bool ReadVeroDediFile(const std::string& path, VeroDediFileEdits& edits) {
  wxXmlDocument doc;
  {
    // The scope ends before the elements are read, so the LogRefused messages below aren't
    // silenced.
    wxLogNull quiet;  // a broken file is reported by the caller, once
    if (!doc.Load(wxString::FromUTF8(path), "UTF-8")) return false;
  }
  const wxXmlNode* root = doc.GetRoot();
  if (!root || root->GetName() != kRoot) return false;
  // Collected in a local record and moved out at the end, so an early return can't leave the
  // caller with half-read edits.
  VeroDediFileEdits read;
  for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    const wxString name = child->GetName();
    if (name == "SeamAdjust") {
      int range = 0;
      // One adjustment is a whole seam render; the writer keeps one, so the last one counts.
      if (ParseWhole(child->GetAttribute("range", "0"), 0, 100, range))
        read.seamRanges.assign(1, range);
      else
        LogRefused("a \"SeamAdjust\" range that is not a number");
    } else if (name == "YPR") {
      ReadYpr(child, read);
    } else if (name == "Exposure") {
      double value = 1.0;
      if (!ParseReal(child->GetAttribute("value", "1.0"), value)) {
        LogRefused("an \"Exposure\" value that is not a finite number");
        continue;
      }
      read.exposure = std::clamp(value, 0.0, 2.0);
      // Judged after the limit: 3.5 becomes 2.0 and is active, while 1.02 is kept as the value
      // without activating the edit.
      if (std::fabs(read.exposure - 1) > kExposureActiveMargin) read.exposureActive = true;
    } else if (name == "Contrast" || name == "Defog") {
      int value = 0;
      if (!ParseWhole(child->GetAttribute("value", "0"), 0, 100, value)) {
        LogRefused("a \"" + name + "\" value that is not a whole number");
        continue;
      }
      (name == "Contrast" ? read.contrast : read.defog) = value;
      // A value of 0, including a negative number limited to 0, doesn't activate the edit; "150"
      // is stored as 100 and does.
      if (value != 0) (name == "Contrast" ? read.contrastActive : read.defogActive) = true;
    }
  }
  edits = std::move(read);
  return true;
}

}  // namespace velquin
