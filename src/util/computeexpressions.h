#pragma once
// Project and preset files on disk: the UTF-8 XML text in 8-byte DES-ECB blocks, padded with
// spaces to a multiple of 8, no header. This keeps the file format readable by every version;
// it is obfuscation, not protection (util/keys.h). Any thread; each call has its own file and
// key context.
#include <wx/string.h>

#include <ostream>
#include <string>

#include "util/keys.h"

namespace VQ::Util {

// Enciphers an existing file. The result is written beside it, flushed to disk and renamed
// over it, so on failure the original stays as it was. Errors are logged.
bool Encrypt(const wxString& path, const std::string& keyText = Keys::kProjectCipherKey);

// Deciphers the whole file and appends it, decoded as UTF-8, to `text` (may be null). The
// padding spaces are kept. False for an empty path, an unreadable file or a length that is not
// a multiple of 8 (then nothing is appended).
bool DecryptFileToString(const wxString& path, wxString* text,
                         const std::string& keyText = Keys::kProjectCipherKey);

// Deciphers the whole file into `out` as bytes.
bool DecryptFile(const wxString& path, std::ostream& out,
                 const std::string& keyText = Keys::kProjectCipherKey);

}  // namespace VQ::Util
