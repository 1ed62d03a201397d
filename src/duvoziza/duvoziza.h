#pragma once
// The packer of a standalone SWF tour: the viewer SWF with two tags of its own inserted before
// every DoABC tag, tag 100 carrying the tour's files and tag 101 its loading parameters, saved
// as one zlib-compressed SWF with a new stage of the tour's viewer size.
//
// Added files are held in memory from `add` until the object goes; `Save` compresses the output
// as it writes it, so a save needs the added files once, the viewer and a small buffer.
//
// One object per SWF, used by one thread at a time; the free functions from any thread.
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class wxOutputStream;

// The bytes of one entry of tag 100 or 101, shared by reference count between copies.
using SwfEntry = std::shared_ptr<const std::vector<unsigned char>>;

// A 32-bit unsigned byte count, then the text's UTF-8 bytes.
std::vector<unsigned char> EncodeSwfString(const wxString& text);
// The whole file; false when it cannot be read.
bool ReadWholeFile(const wxString& path, std::vector<unsigned char>& bytes);
// The zlib stream of `size` bytes inflated into `out`, at most `max_size` bytes; false for a
// damaged stream or more data than that.
bool InflateBuffer(const unsigned char* bytes, size_t size, size_t max_size,
                   std::vector<unsigned char>& out);
// A file entry: entry size, the encoded `name`, the kind byte, the file's bytes. Empty when the
// file cannot be read or the entry would not fit a 32-bit size.
SwfEntry MakeFileEntry(const wxString& path, const wxString& name, int kind);

class duvOziza {
 public:
  enum { kFileTag = 100, kParamTag = 101 };
  enum { kConfigKind = 1, kFileKind = 2 };

  // Reads the viewer ("FWS" as it is, "CWS" inflated). Entries of files below `root` are named
  // by their path relative to it ("scene/pano1.jpg"), others by their file name, so the SWF
  // never tells where the publisher keeps the tour.
  duvOziza(const wxString& viewer_path, int stage_width, int stage_height,
           const wxString& root);
  duvOziza(const duvOziza&) = delete;
  duvOziza& operator=(const duvOziza&) = delete;

  // False when the viewer could not be read or is no whole SWF (a damaged body, a tag that runs
  // past the data); nothing else works then.
  bool IsOk() const { return ok_; }

  // Appends the file's entry to tag 100; false, with a log line, when the file does not exist
  // or cannot be read.
  bool add(const wxString& path, int kind);
  // Appends a parameter to tag 101.
  bool AddParam(const wxString& name, const wxString& value);
  // Appends a ready entry to the list of `tag` (100 or 101); false for any other tag.
  bool AddEntry(int tag, const SwfEntry& entry);

  // Writes the SWF (created or truncated); false when the viewer was not read, the file cannot
  // be written or the tour does not fit an SWF's 32-bit lengths.
  bool Save(const wxString& path);
  // Writes custom tag 100 or 101; false for any other code.
  bool WriteCustomTag(int tag, wxOutputStream& out) const;
  bool WriteFileTag(wxOutputStream& out) const { return WriteCustomTag(kFileTag, out); }
  bool WriteParamTag(wxOutputStream& out) const { return WriteCustomTag(kParamTag, out); }

  // Frees the viewer and both entry lists.
  void Release();

  // The length the saved file declares in its header: every byte of the uncompressed form.
  std::uint64_t UncompressedLength() const;
  // Bytes of every entry added (the payload the SWF carries).
  std::uint64_t PayloadBytes() const { return fileBytes_ + paramBytes_; }

 private:
  struct Tag {
    size_t offset;  // in the viewer image
    size_t size;    // header and body
    unsigned code;
  };

  bool ParseViewer();
  std::uint64_t CustomTagSize(int tag) const;

  bool ok_ = false;
  std::vector<unsigned char> viewer_;  // the viewer's first 8 bytes, then its uncompressed body
  std::vector<Tag> tags_;              // the viewer's tags up to and with End
  int doAbcCount_ = 0;
  std::vector<SwfEntry> files_;
  std::vector<SwfEntry> params_;
  std::uint64_t fileBytes_ = 0;
  std::uint64_t paramBytes_ = 0;
  int stageWidth_;
  int stageHeight_;
  wxString root_;
};
