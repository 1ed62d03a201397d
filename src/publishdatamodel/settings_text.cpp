#include "publishdatamodel/settings_text.h"

#include <wx/gdicmn.h>

#include <charconv>
#include <mutex>
#include <string>

namespace VQ::Publish {

namespace {

wxString CharsText(double value, std::chars_format format, int precision) {
  char buf[400];  // "%f" of the largest double has 309 digits before the point
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof(buf), value, format, precision);
  if (r.ec != std::errc()) return wxString();
  return wxString::FromAscii(buf, static_cast<size_t>(r.ptr - buf));
}

// The colour names of the GUI library, in a database of our own: programs without a display
// have no process-wide one. Never destroyed, so no exit-time order matters.
struct ColourNames {
  std::mutex mutex;
  wxColourDatabase db;
};
ColourNames& TheColourNames() {
  static ColourNames* names = new ColourNames;
  return *names;
}

}  // namespace

wxString IntText(int value) { return wxString::FromAscii(std::to_string(value).c_str()); }

wxString FixedText(double value, int decimals) {
  return CharsText(value, std::chars_format::fixed, decimals);
}

wxString Significant6Text(double value) {
  return CharsText(value, std::chars_format::general, 6);
}

wxString FlagText(bool value) { return value ? wxString("true") : wxString("false"); }

wxString XmlEscape(const wxString& text) {
  wxString out;
  out.reserve(text.length());
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    switch ((*it).GetValue()) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += *it;
    }
  }
  return out;
}

wxString FillTemplate(const wxString& text, const TemplateKeys& keys) {
  const std::wstring& t = text.ToStdWstring();
  std::vector<std::wstring> names;
  names.reserve(keys.size());
  for (const auto& k : keys) names.push_back(k.first.ToStdWstring());
  std::wstring out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size();) {
    size_t best = keys.size();
    for (size_t k = 0; k < names.size(); ++k) {
      const std::wstring& n = names[k];
      if (!n.empty() && t.compare(i, n.size(), n) == 0 &&
          (best == keys.size() || n.size() > names[best].size())) {
        best = k;
      }
    }
    if (best == keys.size()) {
      out += t[i++];
    } else {
      out += keys[best].second.ToStdWstring();
      i += names[best].size();
    }
  }
  return wxString(out);
}

wxString ColourToText(const wxColour& colour) {
  if (!colour.IsOk()) return wxString();
  const int r = colour.Red(), g = colour.Green(), b = colour.Blue(), a = colour.Alpha();
  if (a == wxALPHA_OPAQUE) {
    ColourNames& names = TheColourNames();
    std::unique_lock<std::mutex> lock(names.mutex);
    const wxString name = names.db.FindName(wxColour(r, g, b));
    lock.unlock();
    if (!name.empty()) return name.Lower();
    return wxString::Format("rgb(%d, %d, %d)", r, g, b);
  }
  return wxString::Format("rgba(%d, %d, %d, ", r, g, b) + FixedText(a / 255.0, 3) + ")";
}

bool ColourFromText(const wxString& text, wxColour& colour) {
  wxColour parsed;
  if (text.StartsWith("#") && text.length() != 7) return false;  // only "#" and six digits
  if (text.StartsWith("rgb") || text.StartsWith("#")) {
    if (!parsed.Set(text)) return false;
  } else {
    // The database's colours share their data with what Find returns: copy them inside the
    // lock.
    ColourNames& names = TheColourNames();
    std::lock_guard<std::mutex> lock(names.mutex);
    const wxColour found = names.db.Find(text);
    if (found.IsOk()) parsed = wxColour(found.Red(), found.Green(), found.Blue(), found.Alpha());
  }
  if (!parsed.IsOk()) return false;
  colour = wxColour(parsed.Red(), parsed.Green(), parsed.Blue(), parsed.Alpha());
  return true;
}

int FontWeightCode(const wxFont& font) {
  const int w = font.IsOk() ? font.GetNumericWeight() : wxFONTWEIGHT_NORMAL;
  if (w >= wxFONTWEIGHT_SEMIBOLD) return 92;
  if (w <= wxFONTWEIGHT_LIGHT) return 91;
  return 90;
}

int FontStyleCode(const wxFont& font) {
  switch (font.IsOk() ? font.GetStyle() : wxFONTSTYLE_NORMAL) {
    case wxFONTSTYLE_ITALIC: return 93;
    case wxFONTSTYLE_SLANT: return 94;
    default: return 90;
  }
}

wxFontWeight FontWeightFromCode(int code) {
  if (code == 91) return wxFONTWEIGHT_LIGHT;
  if (code == 92) return wxFONTWEIGHT_BOLD;
  return wxFONTWEIGHT_NORMAL;
}

wxFontStyle FontStyleFromCode(int code) {
  if (code == 93) return wxFONTSTYLE_ITALIC;
  if (code == 94) return wxFONTSTYLE_SLANT;
  return wxFONTSTYLE_NORMAL;
}

wxFont MakeFont(const wxString& face, int points, int weight_code, int style_code) {
  return wxFont(wxFontInfo(points)
                    .FaceName(face)
                    .Family(wxFONTFAMILY_DEFAULT)
                    .Style(FontStyleFromCode(style_code))
                    .Weight(FontWeightFromCode(weight_code)));
}

void Put(const VQ::Xml::XmlNodePtr& node, const wxString& path, const wxString& value) {
  VQ::Xml::AddAttribute(path, value, node);
}
void Put(const VQ::Xml::XmlNodePtr& node, const wxString& path, int value) {
  VQ::Xml::AddAttribute(path, value, node);
}
void Put(const VQ::Xml::XmlNodePtr& node, const wxString& path, bool value) {
  VQ::Xml::AddAttribute(path, value, node);
}
void Put(const VQ::Xml::XmlNodePtr& node, const wxString& path, double value) {
  VQ::Xml::AddAttribute(path, Significant6Text(value), node);
}
void Put(const VQ::Xml::XmlNodePtr& node, const wxString& path, const wxColour& value) {
  VQ::Xml::AddAttribute(path, ColourToText(value), node);
}

void Get(const VQ::Xml::XmlNodePtr& node, const wxString& path, wxString& value) {
  value = VQ::Xml::GetString(path, value, node);
}
void Get(const VQ::Xml::XmlNodePtr& node, const wxString& path, int& value) {
  value = VQ::Xml::GetInt(path, value, node);
}
void Get(const VQ::Xml::XmlNodePtr& node, const wxString& path, bool& value) {
  value = VQ::Xml::GetBool(path, value, node);
}
void Get(const VQ::Xml::XmlNodePtr& node, const wxString& path, double& value) {
  value = VQ::Xml::GetDouble(path, value, node);
}
void Get(const VQ::Xml::XmlNodePtr& node, const wxString& path, wxColour& value) {
  ColourFromText(VQ::Xml::GetString(path, ColourToText(value), node), value);
}

}  // namespace VQ::Publish
