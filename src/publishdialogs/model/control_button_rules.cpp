#include "publishdialogs/model/control_button_rules.h"

#include <wx/filename.h>
#include <wx/regex.h>

#include <climits>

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
