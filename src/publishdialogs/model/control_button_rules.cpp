/*
 * Turns what a user types or picks into usable values: text is filtered as it changes and later
 * read as a number, and a picked image suggests its neighbours. The functions share no state.
 * Unreadable or out-of-range numbers come back as 0 rather than as an error, so a caller cannot
 * tell them from a typed 0.
 */
#include "publishdialogs/model/control_button_rules.h"

#include <wx/filename.h>
#include <wx/regex.h>

#include <cctype>
#include <climits>
#include <string>

namespace VQ::PublishDialogs {

bool IsOffsetText(const wxString& text) {
  // Built per call: the panels filter one keystroke at a time, and a shared wxRegEx would not
  // be safe to use from several threads.
  const wxRegEx offset("^(0|(-?[1-9][0-9]*)|-)$", wxRE_EXTENDED);
  return offset.Matches(text);
}

FilteredText FilterOffsetText(const wxString& text, long caret) {
  FilteredText out{text, caret};
  const long length = static_cast<long>(out.text.length());
  if (out.caret < 0) out.caret = 0;
  if (out.caret > length) out.caret = length;
  // The empty text does not match the pattern, so it is tested apart. Each round drops one
  // character, so the loop must end. With "1a2" and the caret at 2, "a" goes and the caret lands
  // at 1.
  while (!out.text.empty() && !IsOffsetText(out.text)) {
    if (out.caret >= 1) {
      out.text.erase(static_cast<size_t>(out.caret - 1), 1);
      --out.caret;
    } else {
      out.text.RemoveLast();
      out.caret = static_cast<long>(out.text.length());
    }
  }
  return out;
}

int ReadNumberText(const wxString& text) {
  wxLongLong_t value = 0;
  if (!text.ToLongLong(&value, 10)) return 0;
  if (value < INT_MIN || value > INT_MAX) return 0;
  return static_cast<int>(value);
}

int ReadLeadingNumberText(const wxString& text) {
  const std::string s = text.utf8_string();
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long value = 0;
  bool digits = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    digits = true;
    value = value * 10 + (s[i] - '0');
    // Checked at each digit so that a long run of digits cannot overflow value. One above INT_MAX
    // is still let through here, because negated it is INT_MIN.
    if (value > static_cast<long long>(INT_MAX) + 1) return 0;
  }
  if (!digits) return 0;
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return 0;
  return static_cast<int>(value);
}

SiblingImages FillSiblingImages(const wxString& normal_path) {
  SiblingImages out;
  const wxFileName picked(normal_path);
  // The extension's dot of the file's own name counts, not a dot in one of its folders.
  if (!picked.HasExt()) return out;
  const wxString name = picked.GetName();
  if (name.empty()) return out;
  const wxUniChar last = name.Last();
  if (last < '0' || last > '9') return out;
  const int n = static_cast<int>(last.GetValue() - '0');
  // Only the last digit is replaced: "print12" splits into "print1" and 2, so "print13" and
  // "print14" are looked for.
  const wxString stem = name.Left(name.length() - 1);
  auto beside = [&](int number) {
    wxFileName candidate(picked);
    candidate.SetName(stem + wxString::Format("%d", number));
    return candidate.FileExists() ? candidate.GetFullPath() : wxString();
  };
  out.over = beside(n + 1);
  out.down = beside(n + 2);
  return out;
}

wxString StartFolderOf(const wxString& path) {
  if (path.empty()) return wxString();
  return wxFileName(path).GetPath();
}

}  // namespace VQ::PublishDialogs
