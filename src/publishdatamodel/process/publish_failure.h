#pragma once
// The failures of a publishing run: std::runtime_error whose text is the catalogue's
// translation of the format, then filled in (UTF-8).
#include <wx/string.h>

namespace VQ::Publish {

[[noreturn]] void ThrowTranslated(const char* text);
[[noreturn]] void ThrowTranslated(const char* format, const wxString& value);
[[noreturn]] void ThrowTranslated(const char* format, const wxString& first,
                                  const wxString& second);

}  // namespace VQ::Publish
