/*
 * Writes an output picture to a temporary file beside its target, so the target is only replaced
 * by Commit. The writer fills WriterPath inside RunWriter, which checks the result and turns disk
 * trouble into a SaveFailure naming the target. AddMetadata may then swap the temporary for a
 * second one that carries Exif and XMP, and Commit comes last. Metadata the library cannot write
 * is only logged, whereas a disk error while copying ends the save.
 */
#include "velquin/savejob/output_file.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "platform/files.h"
#include "velquin/production/export/finished_file.h"

namespace velquin {

namespace {

using VQ::Platform::ReplacingFile;

// wxTRANSLATE only marks the text for the catalogue; wxGetTranslation looks it up when the message
// is built.
constexpr const char* kUnwritable = wxTRANSLATE(
    "Unable to save! Please make sure the driver is writable and non-shared with enough space.");
constexpr const char* kIncomplete = wxTRANSLATE("the file was not written completely");

// A disk with less than this left counts as full after a failed write.
constexpr std::uint64_t kFullBelow = std::uint64_t(1) << 20;

wxString Reason(int error) { return wxString::FromUTF8(std::strerror(error)); }

// Exiv2's XMP parser must be set up once before threads use it.
void InitMetadataOnce() {
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

bool IsDiskError(int error) {
  return error == ENOSPC || error == EDQUOT || error == EIO || error == EFBIG;
}

// Only a guess at the cause of a failure: if the query itself fails, the disk counts as not full.
// Root may use the reserved blocks, hence f_bfree for it. With 4096-byte fragments, 200 free ones
// make 819200 bytes, below the 1048576 limit, so the folder is full.
bool FolderIsFull(const wxString& target) {
  struct statvfs st {};
  const std::string folder = wxFileName(target).GetPath().utf8_string();
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
  const std::uint64_t blocks = ::geteuid() == 0 ? st.f_bfree : st.f_bavail;
  return blocks * st.f_frsize < kFullBelow;
}

// What became of the copy; outlives the reader, which the metadata library owns.
struct CopyState {
  bool transferred = false;
  int error = 0;
};

std::unique_ptr<ReplacingFile> NewTemp(const wxString& target) {
  return std::make_unique<ReplacingFile>(target.utf8_string(), 0666,
                                         ReplacingFile::TempName::kKeepExtension);
}

// Reads the written file; what Exiv2 would write back over it goes into a new temporary file
// beside the target, `copy`, instead.
class CopyingFileIo : public Exiv2::FileIo {
 public:
  // Target, copy and state are kept as references, so they must outlive the image that owns this
  // object.
  CopyingFileIo(const std::string& source, const wxString& target,
                std::unique_ptr<ReplacingFile>& copy, CopyState& state)
      : Exiv2::FileIo(source), target_(target), copy_(copy), state_(state) {}

  // Exiv2 calls this from writeMetadata with the complete rewritten file in `src`. The base
  // version would replace the written file; here that file stays intact until AddMetadata has
  // checked the copy.
  void transfer(Exiv2::BasicIo& src) override {
    if (src.open() != 0) throw std::runtime_error("cannot read the rewritten metadata");
    // Cleared so that an error left by an earlier call is not reported as the cause.
    errno = 0;
    copy_ = NewTemp(target_);
    const long size = src.size();
    bool ok = copy_->IsOpen();
    const bool mapped = ok && size > 0;
    if (mapped) ok = copy_->Write(src.mmap(), static_cast<std::size_t>(size));
    // Saved at once, because munmap and close may change errno.
    const int error = errno;
    if (mapped) src.munmap();
    src.close();
    if (!ok) {
      // AddMetadata takes a nonzero error as a failed copy, so a failure without errno is recorded
      // as EIO.
      state_.error = error ? error : EIO;
      throw std::runtime_error(std::strerror(state_.error));
    }
    state_.transferred = true;
  }

 private:
  const wxString& target_;
  std::unique_ptr<ReplacingFile>& copy_;
  CopyState& state_;
};

void Erase(Exiv2::ExifData& exif, const char* key) {
  const auto it = exif.findKey(Exiv2::ExifKey(key));
  if (it != exif.end()) exif.erase(it);
}

// The written image's own size, not that of the photo the data came from. A TIFF file says it
// in its own image tags, where the Exif size tags do not belong.
void SetOwnSize(Exiv2::ExifData& exif, int width, int height, bool tiff) {
  if (width <= 0 || height <= 0) return;
  if (tiff) {
    Erase(exif, "Exif.Photo.PixelXDimension");
    Erase(exif, "Exif.Photo.PixelYDimension");
    return;
  }
  exif["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(width);
  exif["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(height);
  // These tags are corrected only where the source data had them; none are added.
  if (exif.findKey(Exiv2::ExifKey("Exif.Image.ImageWidth")) != exif.end())
    exif["Exif.Image.ImageWidth"] = static_cast<std::uint32_t>(width);
  if (exif.findKey(Exiv2::ExifKey("Exif.Image.ImageLength")) != exif.end())
    exif["Exif.Image.ImageLength"] = static_cast<std::uint32_t>(height);
}

std::unique_ptr<ReplacingFile> TempBeside(const wxString& target) {
  auto file = NewTemp(target);
  if (!file->IsOpen()) throw SaveFailure(UnwritableText(target, Reason(errno)));
  return file;
}

}  // namespace

std::string UnwritableText(const wxString& path, const wxString& reason) {
  return (wxGetTranslation(kUnwritable) + "\n" + path + ": " + reason).utf8_string();
}

// Clone gives the object a string that shares no buffer with the caller's.
OutputFile::OutputFile(const wxString& target) : target_(target.Clone()) {
  VQ::Platform::RemoveAbandonedTemporaries(target_.utf8_string());
  file_ = TempBeside(target_);
}

OutputFile::~OutputFile() = default;

// AddMetadata can replace the temporary, so a path fetched before it may be stale afterwards.
wxString OutputFile::WriterPath() const { return wxString::FromUTF8(file_->TempPath()); }

void OutputFile::AddMetadata(const Exiv2::ExifData& exif, const Exiv2::XmpData* xmp) {
  InitMetadataOnce();
  std::unique_ptr<ReplacingFile> copy;
  // Declared before `image`, and so destroyed after it, because the image's reader refers to both
  // `copy` and `state`.
  CopyState state;
  Exiv2::Image::AutoPtr image;
  try {
    image = Exiv2::ImageFactory::open(
        Exiv2::BasicIo::AutoPtr(new CopyingFileIo(file_->TempPath(), target_, copy, state)));
    if (!image.get()) throw std::runtime_error("unknown format");
    const Exiv2::AccessMode mode = Exiv2::ImageFactory::checkMode(image->imageType(), Exiv2::mdExif);
    if (mode != Exiv2::amWrite && mode != Exiv2::amReadWrite) {
      // The format the user chose takes no metadata: the file stays as written.
      wxLogMessage("save pano: %s takes no metadata", target_);
      return;
    }
    // Read first so that metadata not set below, such as XMP when `xmp` is null, is carried over
    // into the rewritten file.
    image->readMetadata();
    Exiv2::ExifData own = exif;
    SetOwnSize(own, image->pixelWidth(), image->pixelHeight(),
               image->imageType() == Exiv2::ImageType::tiff);
    image->setExifData(own);
    if (xmp) image->setXmpData(*xmp);
    image->writeMetadata();
  } catch (const std::exception& e) {
    // A recorded error means the disk failed during the copy; other exceptions concern the
    // metadata alone, and the picture is still kept.
    if (state.error != 0) throw SaveFailure(UnwritableText(target_, Reason(state.error)));
    wxLogMessage("save pano: metadata not written to %s: %s", target_,
                 wxString::FromUTF8(e.what()));
    return;
  }
  // Closes the reader, which refers to `copy`, before the copy is checked and moved.
  image.reset();
  // Nothing handed back: the library changed the file in place, or nothing at all.
  if (!state.transferred) return;
  try {
    CheckFinishedFile(copy->TempPath());
  } catch (const IncompleteFileError&) {
    throw SaveFailure(UnwritableText(
        target_, FolderIsFull(target_) ? Reason(ENOSPC) : wxGetTranslation(kIncomplete)));
  }
  file_ = std::move(copy);  // the file without metadata goes
}

void OutputFile::Commit() {
  if (!file_->Commit()) throw SaveFailure(UnwritableText(target_, Reason(errno)));
}

void RunWriter(const std::vector<OutputFile*>& files, const std::function<void()>& write,
               const std::function<bool()>& cancelled) {
  auto fail = [&](const wxString& target, const wxString& reason) {
    throw SaveFailure(UnwritableText(target, reason));
  };
  // Lets the handler below tell this run's errno from an older one.
  errno = 0;
  try {
    write();
    for (const OutputFile* file : files) CheckFinishedFile(file->WriterPath().utf8_string());
  } catch (const IncompleteFileError& e) {
    // The exception names the temporary path, which means nothing to the user, so it is mapped
    // back to its target. The first target stands in when none matches.
    wxString target = files.empty() ? wxString::FromUTF8(e.path()) : files.front()->Target();
    for (const OutputFile* file : files)
      if (file->WriterPath().utf8_string() == e.path()) target = file->Target();
    fail(target, FolderIsFull(target) ? Reason(ENOSPC) : wxGetTranslation(kIncomplete));
  } catch (const std::exception&) {
    // Taken before `cancelled` or the disk query can overwrite it.
    const int error = errno;
    // A cancelled run keeps its own exception and is not reported as a disk problem. Otherwise
    // errno decides first, then the free space, and an unexplained exception passes on unchanged.
    if (cancelled() || files.empty()) throw;
    const wxString& target = files.front()->Target();
    if (IsDiskError(error)) fail(target, Reason(error));
    if (FolderIsFull(target)) fail(target, Reason(ENOSPC));
    throw;
  }
}

}  // namespace velquin
