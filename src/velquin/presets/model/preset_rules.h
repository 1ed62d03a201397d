#pragma once
// Stitching-parameter presets on disk: one enciphered XML file "<name>.spf" per preset in the
// preset folder. This reads the header the preset manager lists, checks the names a user types
// before they become file names, and builds and compares the paths of presets. Nothing here
// shows a window. Any thread.
#include <wx/string.h>

#include <string>
#include <vector>

#include "util/keys.h"

namespace velquin {

inline constexpr const char kPresetExtension[] = "spf";

// The lens-type word of a preset's list row: 0 "Circular", 1 "Drum", 2 "FullFrame",
// 3 "Normal", anything else "".
wxString LensTypeWord(int type);

// The stored version text as 6 or 7, else 0 (missing or non-numeric included).
int PresetVersionOf(const wxString& text);
// A stored "Type" of that version as a lens type 0..3 (version 6: 10 and 120 circular, 20
// drum, 30 full-frame, 100 normal), or -1.
int PresetLensType(int version, int code);

// Deciphers and parses the file: true when it is a preset this version reads (version 6 or 7;
// a version-6 lens type mapped, an unknown one refused), and then the name (the file name
// without folder and extension), the lens-type word, the author ("Creator") and the date
// ("Date"). False otherwise, the texts then undefined.
bool ReadStitchingParameterHeader(const wxString& path, wxString& name, wxString& type,
                                  wxString& author, wxString& date,
                                  const std::string& key = VQ::Util::Keys::kProjectCipherKey);

// The characters the name fields refuse as they are typed.
bool IsRefusedPresetChar(wxUniChar c);

// What is wrong with a name as the user committed it (trimmed by the caller where the dialog
// trims): empty after trimming; or a separator, "..", a control character, a leading "." or a
// file name longer than 255 bytes (an invalid name, which typing filters but pasting can bring).
enum class PresetNameCheck { kOk, kEmpty, kInvalid };
PresetNameCheck CheckPresetName(const wxString& name);

// The file of preset `name` in `folder` ("<folder>/<name>.spf"); "" when that file would not
// lie directly in the folder.
wxString PresetFilePath(const wxString& folder, const wxString& name,
                        const wxString& extension = kPresetExtension);
// The folder part of a path, without a trailing separator.
wxString PresetFolderOf(const wxString& path);

// True when both name one existing folder (or file), whatever the spelling: links, "." and
// trailing separators resolved. False when either does not exist.
bool SamePlace(const wxString& a, const wxString& b);

// The row whose name equals `name` exactly (file names differ by case here), or -1.
int FindPresetRow(const std::vector<wxString>& names, const wxString& name);

}  // namespace velquin
