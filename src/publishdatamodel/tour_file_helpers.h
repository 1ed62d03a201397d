#pragma once
// Two helpers the tour writers share: the name under which a file the user chose is stored in a
// tour (the copy and every reference use this one function, so they agree), and the stage size
// of an SWF file.
//
// Threads: the functions may be called from any thread; a CSWFFile by one at a time.
#include <wx/string.h>

class wxInputStream;

// The path's last component with the characters ? : / \ . % & = * ( ) of its name replaced by
// "_", then "." and its extension; a path ending in "." keeps that dot. "" for "".
wxString SafeFileName(const wxString& path);
// Replaces each of ? : / \ . % & = * ( ) by "_".
void ReplaceUnsafeCharacters(wxString& text);
// What follows the last dot of the last path component, without the dot; "" when none.
wxString FileExtension(const wxString& path);

// The header of an SWF file: its stage size in pixels.
class CSWFFile {
 public:
  virtual ~CSWFFile() = default;

  // False when the file cannot be opened or is no SWF; Width and Height then keep their values.
  bool ReadFile(const wxString& path);
  // Reads an uncompressed ("FWS") or zlib-compressed ("CWS") SWF from its first byte.
  bool ReadStream(wxInputStream& stream);
  // The stage rectangle at the start of `bytes`: a 5-bit field size, then four unsigned fields
  // of that size, most significant bit first. False when `length` bytes do not hold it.
  static bool ParseRect(const unsigned char* bytes, size_t length, unsigned& xmin,
                        unsigned& xmax, unsigned& ymin, unsigned& ymax);

  int Width = 0;
  int Height = 0;
};
