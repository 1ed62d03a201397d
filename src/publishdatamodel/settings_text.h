#pragma once
// Texts of the publish settings and of the viewer configuration: numbers in fixed forms
// whatever the process locale (nothing here reads or sets it), the colour text form of the
// settings file, the stored codes of hint fonts, XML escaping, template keys, and the typed
// keys of the settings tree.
//
// Colours and fonts share their data between copies in the GUI library; PublishColour and
// PublishFont copy theirs, so that a copy of the settings handed to another thread shares
// nothing with the original.
//
// Threads: every function may be called from any thread.
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include <utility>
#include <vector>

#include "xml/xmlnode.h"

// Gives `value` data of its own. A colour cannot copy its data in place, so it is rebuilt.
inline void MakeExclusive(wxColour& value) {
  if (value.IsOk()) value = wxColour(value.Red(), value.Green(), value.Blue(), value.Alpha());
}
inline void MakeExclusive(wxFont& value) {
  if (value.IsOk()) value.UnShare();
}

// A GUI object whose copies do not share their data.
template <class T>
class Unshared : public T {
 public:
  using T::T;
  Unshared() = default;
  Unshared(const T& other) : T(other) { Detach(); }  // NOLINT: converts like T
  Unshared(const Unshared& other) : T(other) { Detach(); }
  Unshared& operator=(const Unshared& other) {
    T::operator=(other);
    Detach();
    return *this;
  }
  Unshared& operator=(const T& other) {
    T::operator=(other);
    Detach();
    return *this;
  }

 private:
  // An invalid object has no data to copy, and stays invalid.
  void Detach() { MakeExclusive(static_cast<T&>(*this)); }
};

using PublishColour = Unshared<wxColour>;
using PublishFont = Unshared<wxFont>;

namespace VQ::Publish {

// "%d".
wxString IntText(int value);
// "%f": six decimals with '.' ("-224.000000").
wxString FixedText(double value, int decimals = 6);
// The standard stream's default form, six significant digits ("-180", "116.397", "1e+06").
wxString Significant6Text(double value);
// "true" or "false".
wxString FlagText(bool value);

// & < > " ' as entities.
wxString XmlEscape(const wxString& text);

// Fills a template in one pass from left to right: each key found is replaced by its value, and
// inserted values are never searched for keys. At a place where several keys start, the
// longest wins.
using TemplateKeys = std::vector<std::pair<wxString, wxString>>;
wxString FillTemplate(const wxString& text, const TemplateKeys& keys);

// The colour text form: the lower-case name of an opaque colour the GUI library's colour
// database knows ("white"), else "rgb(r, g, b)", or "rgba(r, g, b, a)" with the alpha as a
// fraction of 255 with three decimals.
wxString ColourToText(const wxColour& colour);
// Reads the colour text form, a colour name or "#" with six hexadecimal digits; false, and the
// colour unchanged, for any other text.
bool ColourFromText(const wxString& text, wxColour& colour);

// The stored weight and style codes of a font: weight 90 normal, 91 light, 92 bold; style 90
// normal, 93 italic, 94 slant. Any other code reads as normal.
int FontWeightCode(const wxFont& font);
int FontStyleCode(const wxFont& font);
wxFontWeight FontWeightFromCode(int code);
wxFontStyle FontStyleFromCode(int code);
// A font of the given face, size and codes; the face is kept as given even when no installed
// font has that name (the font system substitutes one when it draws).
wxFont MakeFont(const wxString& face, int points, int weight_code, int style_code);

// Typed keys of the settings tree: an attribute added at `path` below `node`, or read from
// there with the current value as the default. Doubles in the six-digit form, colours in the
// colour text form (text that does not parse keeps the colour).
void Put(const VQ::Xml::XmlNodePtr& node, const wxString& path, const wxString& value);
void Put(const VQ::Xml::XmlNodePtr& node, const wxString& path, int value);
void Put(const VQ::Xml::XmlNodePtr& node, const wxString& path, bool value);
void Put(const VQ::Xml::XmlNodePtr& node, const wxString& path, double value);
void Put(const VQ::Xml::XmlNodePtr& node, const wxString& path, const wxColour& value);
void Put(const VQ::Xml::XmlNodePtr& node, const wxString& path, const char* value) = delete;
void Get(const VQ::Xml::XmlNodePtr& node, const wxString& path, wxString& value);
void Get(const VQ::Xml::XmlNodePtr& node, const wxString& path, int& value);
void Get(const VQ::Xml::XmlNodePtr& node, const wxString& path, bool& value);
void Get(const VQ::Xml::XmlNodePtr& node, const wxString& path, double& value);
void Get(const VQ::Xml::XmlNodePtr& node, const wxString& path, wxColour& value);

// Visitors of a section's keys (key, member), in the order of the file: each adds or reads the
// attribute at its prefix plus the key.
class KeyWriter {
 public:
  KeyWriter(const VQ::Xml::XmlNodePtr& node, const wxString& prefix) : node_(node), prefix_(prefix) {}
  template <class T>
  void operator()(const char* key, const T& value) const {
    Put(node_, prefix_ + key, value);
  }

 private:
  const VQ::Xml::XmlNodePtr& node_;
  wxString prefix_;
};

class KeyReader {
 public:
  KeyReader(const VQ::Xml::XmlNodePtr& node, const wxString& prefix) : node_(node), prefix_(prefix) {}
  template <class T>
  void operator()(const char* key, T& value) const {
    Get(node_, prefix_ + key, value);
  }

 private:
  const VQ::Xml::XmlNodePtr& node_;
  wxString prefix_;
};

}  // namespace VQ::Publish
