#pragma once
// One file of a save on its way from a temporary name beside its target to the target's place.
// The writer gets one temporary file (its name keeps the target's extension) and writes into it;
// the file must then be whole (finished_file.h); the metadata goes into a copy written with
// checked writes (the metadata library would rewrite the file in place without checking them),
// which then takes the written file's place; the file that replaces the target is flushed before
// the rename. Abandoned temporaries of the same target (of saves that were killed) go first.
//
// A format that takes no metadata keeps the file as written, and so does metadata the library
// refuses (logged); a copy that cannot be written (a full disk, an I/O error) fails the save.
// Failures the user can act on are SaveFailure: the text for a drive that cannot take the file,
// then the file and the reason, already in the interface's language.
//
// Threads: the calling thread; one object per output file.
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <wx/string.h>

namespace VQ::Platform {
class ReplacingFile;
}

namespace velquin {

class SaveFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Unable to save! ... enough space." in the interface's language, a line break, then
// "<path>: <reason>"; UTF-8.
std::string UnwritableText(const wxString& path, const wxString& reason);

class OutputFile {
 public:
  // Throws SaveFailure when the temporary file cannot be made.
  explicit OutputFile(const wxString& target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const wxString& Target() const { return target_; }
  // The file the writer writes.
  wxString WriterPath() const;

  // Puts `exif` (with the written image's own size in pixels) and, when given, `xmp` into the
  // file.
  void AddMetadata(const Exiv2::ExifData& exif, const Exiv2::XmpData* xmp);
  // Flushes the file and renames it over the target; throws SaveFailure.
  void Commit();

 private:
  wxString target_;
  std::unique_ptr<VQ::Platform::ReplacingFile> file_;
};

// Runs `write`, which fills the writer paths of `files`, then checks that each written file is
// whole. A write that failed or left a file short on a disk that is full or failing becomes a
// SaveFailure naming the file; a cancel (`cancelled` true) and any other failure pass unchanged.
void RunWriter(const std::vector<OutputFile*>& files, const std::function<void()>& write,
               const std::function<bool()>& cancelled);

}  // namespace velquin
