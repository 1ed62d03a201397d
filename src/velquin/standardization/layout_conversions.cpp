/*
 * Rearranges cube strips, cube faces and square or 2:1 panoramas by copying whole blocks of
 * pixels. Each conversion opens the input's header, checks bands and shape, reads the pixels
 * through ReadRgb and passes the image with its output regions to WriteRegions. That function
 * reduces the depth where the format needs it, writes temporary files, adds the Exif block and
 * commits the names last. Between the long steps the conversions ask the job for a cancel, which
 * arrives as an exception, so cleanup rests on destructors. The bits argument has to match the
 * sample type S.
 */
#include "velquin/standardization/layout_conversions.h"

#include <wx/filename.h>

#include <tiffio.h>
#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "cached_file_image/cachedfileimage.h"
#include "cached_file_image/cf_convert.h"
#include "cached_file_image/photo/photo_reader.h"
#include "platform/files.h"
#include "velquin/standardization/exif_carry.h"
#include "velquin/standardization/standardization_job.h"

namespace velquin {
namespace {

template <class S>
using RgbImage = vigra::CachedFileImage<vigra::RGBValue<S>>;

std::string Narrow(const wxString& path) { return path.utf8_string(); }

// VIGRA's names for the sample types, used both to test a source and to set an output. Any depth
// other than 8 or 16 counts as 32.
const char* PixelTypeOf(int bits) {
  return bits == 8 ? "UINT8" : bits == 16 ? "UINT16" : "UINT32";
}

// Grey, RGB and RGBA. ReadRgb treats whatever is not 3 or 4 bands as grey, so callers must run
// this test before reading.
bool HasBands134(int bands) { return bands == 1 || bands == 3 || bands == 4; }

// GetName drops folder and extension: "/out/pano.tif" gives "Processing pano".
wxString ProgressText(const wxString& output) {
  return "Processing " + wxFileName(output).GetName();
}

// Decoded spans into the image, samples as they stand in the file.
template <class S>
class RgbSink : public vq_photo::PixelSink {
 public:
  explicit RgbSink(RgbImage<S>& image) : image_(image) {}
  // A span of count pixels in row y, three samples for each pixel. Positions are not checked here,
  // which is why ReadTiffUnmapped compares the sizes before decoding. Samples travel as 16 bits
  // even for 8-bit files, and the cast narrows them to S.
  void Put(int x, int y, int count, const std::uint16_t* rgb) override {
    for (int i = 0; i < count; ++i, rgb += 3)
      image_.PixelRef(x + i, y) = vigra::RGBValue<S>(S(rgb[0]), S(rgb[1]), S(rgb[2]));
  }
  // The reverse of Put: widens pixels already in the image back to 16-bit samples. The pixel is
  // copied once, so the three channels need a single lookup in the cached image.
  void Get(int x, int y, int count, std::uint16_t* rgb) override {
    for (int i = 0; i < count; ++i, rgb += 3) {
      const vigra::RGBValue<S> p = image_.PixelRef(x + i, y);
      rgb[0] = p.red();
      rgb[1] = p.green();
      rgb[2] = p.blue();
    }
  }

 private:
  // Not owned; the image must outlive the sink.
  RgbImage<S>& image_;
};

// An RGB or RGBA TIFF of S-sized samples through the photo reader, which reads the strips
// without mapping the file (VIGRA's reader maps it, and a large source then counts whole in
// the process's memory). False when that reader does not take the file.
// Plain RGB samples (no colour model the two readers might turn into RGB each its own way).
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The handlers belong to this one open call and return 1, which tells libtiff not to pass the
// message on to its global handlers. A file that cannot be opened or has no photometric tag gives
// false, and so do palette and YCbCr files.
bool IsPlainRgbTiff(const char* path) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return false;
  TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  // The "m" switches off libtiff's memory mapping, in keeping with the purpose of this read path.
  TIFF* tif = TIFFOpenExt(path, "rm", options);
  // libtiff copies what it needs while opening, so the options can go at once, whether or not the
  // open succeeded.
  TIFFOpenOptionsFree(options);
  if (!tif) return false;
  uint16_t photometric = 0;
  const bool rgb = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1 &&
                   photometric == PHOTOMETRIC_RGB;
  TIFFClose(tif);
  return rgb;
}

template <class S>
bool ReadTiffUnmapped(const vigra::ImageImportInfo& info, RgbImage<S>& image) {
  // 32-bit samples do not fit the 16-bit spans of PixelSink, and grey files are left to ReadRgb's
  // own branch. The pixel type must match S exactly: for unsigned short only "UINT16" passes, so
  // no scaling is needed.
  if (sizeof(S) > 2 || std::string(info.getFileType()) != "TIFF" ||
      (info.numBands() != 3 && info.numBands() != 4) ||
      std::string(info.getPixelType()) != PixelTypeOf(8 * int(sizeof(S))))
    return false;
  try {
    if (!IsPlainRgbTiff(info.getFileName())) return false;
    const std::unique_ptr<vq_photo::PhotoReader> reader = vq_photo::OpenPhotoReader(info.getFileName());
    // The image was sized from VIGRA's header. If the photo reader sees other dimensions, depth or
    // bands, Put could write outside the image, so the file goes to VIGRA instead.
    const PhotoHeader& header = reader->header();
    if (header.width != image.width() || header.height != image.height() ||
        header.bitsPerSample != 8 * int(sizeof(S)) || header.bands != info.numBands())
      return false;
    RgbSink<S> sink(image);
    // An exception halfway leaves part of the image filled. That does no harm, because false makes
    // ReadRgb read the whole picture again over it.
    reader->Decode(sink);
    return true;
  } catch (const std::exception&) {
    return false;  // VIGRA's reader tries, and words its own failure
  }
}

// Reads a 1, 3 or 4 band file into `image` (already sized): grey values go to all three
// channels, an alpha band is dropped.
template <class S>
void ReadRgb(const vigra::ImageImportInfo& info, RgbImage<S>& image) {
  if (ReadTiffUnmapped(info, image)) return;
  const int bands = info.numBands();
  if (bands == 3) {
    vigra::importImage(info, vigra::destImage(image));
  } else if (bands == 4) {
    // The import needs somewhere to put the alpha band; this image exists only for that and goes
    // at the end of the branch.
    vigra::CachedFileImage<S> alpha(info.width(), info.height());
    vigra::importImageAlpha(info, vigra::destImage(image), vigra::destImage(alpha));
  } else {
    vigra::CachedFileImage<S> grey(info.width(), info.height());
    vigra::importImage(info, vigra::destImage(grey));
    for (int y = 0; y < info.height(); ++y) {
      for (int x = 0; x < info.width(); ++x) {
        // A grey value of 200 becomes (200, 200, 200).
        const S v = grey.PixelRef(x, y);
        image.PixelRef(x, y) = vigra::RGBValue<S>(v, v, v);
      }
    }
  }
}

// Overloads chosen by the sample type of the source, so WriteRegions can call Reduce without
// knowing its own depth.
void Reduce(const RgbImage<unsigned short>& source, RgbImage<unsigned char>& dest) {
  ConvertCFImage16To8(source, dest);
}
void Reduce(const RgbImage<unsigned int>& source, RgbImage<unsigned char>& dest) {
  ConvertCFImage32To8(source, dest);
}
// Needed only so that WriteRegions compiles for 8-bit images; with bits at 8 the call is not
// reached.
void Reduce(const RgbImage<unsigned char>&, RgbImage<unsigned char>&) {}

// One output file: the part of the image it receives and its final path. The right and lower edges
// of the rectangle are exclusive, as in VIGRA.
struct Region {
  vigra::Rect2D rect;
  wxString path;
};

// VIGRA's BMP writer stores a file size a few bytes short of the file it writes, which strict
// readers refuse; the header gets the real size.
void FixBmpFileSize(const std::string& path) {
  // "r+b" changes the file in place; a "w" mode would empty it.
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (!file) return;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    // The size field is little-endian and starts at byte 2 of the file. A 100 x 100 picture at 24
    // bits takes 30000 + 54 = 30054 bytes, hex 7566, and is stored as 66 75 00 00.
    const unsigned char field[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                    static_cast<unsigned char>(size >> 16),
                                    static_cast<unsigned char>(size >> 24)};
    // ftell gives -1 on failure, and the header then stays as it is.
    if (size > 0 && std::fseek(file, 2, SEEK_SET) == 0) std::fwrite(field, 1, 4, file);
  }
  std::fclose(file);
}

// The extension of the path picks the file format, so a temporary name has to keep the extension
// of the final one. `bits` describes the samples of `image`, which is 8 for a reduced copy.
template <class T>
void WriteRegion(const vigra::CachedFileImage<T>& image, const Region& region, int bits,
                 int quality) {
  const wxString ext = wxFileName(region.path).GetExt();
  vigra::ImageExportInfo info(Narrow(region.path).c_str(), "w");
  info.setPixelType(PixelTypeOf(bits));
  if (ext.IsSameAs("jpg", false)) {
    // VIGRA takes the quality as part of the compression string, for example "JPEG QUALITY=95".
    info.setCompression(wxString::Format("JPEG QUALITY=%d", quality).ToStdString().c_str());
  }
  info.setXResolution(300);
  info.setYResolution(300);
  vigra::exportImage(vigra::srcImageRange(image, region.rect), info);
  // Must follow the export, since the size is only known once the file is complete.
  if (ext.IsSameAs("bmp", false)) FixBmpFileSize(Narrow(region.path));
}

// The files of one task, written under temporary names beside their own ("x.tmpAbc123.png")
// and given their names only when all of them are complete: a task that fails or is cancelled
// leaves none of them behind.
class TaskOutputs {
 public:
  // All temporaries are created before any pixel is written, so a folder that refuses files ends
  // the task early. When this throws, the destructor below does not run, but the members do go,
  // and with them the temporaries made so far.
  explicit TaskOutputs(const std::vector<Region>& regions) {
    for (const Region& r : regions) {
      auto file = std::make_unique<VQ::Platform::ReplacingFile>(
          Narrow(r.path), 0666, VQ::Platform::ReplacingFile::TempName::kKeepExtension);
      if (!file->IsOpen()) Fail("cannot create a file beside", r.path);
      files_.push_back(std::move(file));
      finals_.push_back(r.path);
    }
  }
  ~TaskOutputs() {
    // Uncommitted temporaries go with their objects; committed ones of a failed commit here.
    if (!committed_)
      for (std::size_t k = 0; k < done_; ++k) ::unlink(Narrow(finals_[k]).c_str());
  }
  // The region as the writers see it: its temporary file.
  Region Temporary(const Region& region, std::size_t k) const {
    return {region.rect, wxString::FromUTF8(files_[k]->TempPath().c_str())};
  }
  // done_ moves on only after a successful rename, so on a failure it is the number of files
  // already under their final names. If the fourth of six faces fails, done_ is 3: the destructor
  // unlinks faces 0 to 2, and the other temporaries go with their objects.
  void Commit() {
    for (; done_ < files_.size(); ++done_) {
      if (!files_[done_]->Commit()) Fail("cannot write", finals_[done_]);
    }
    committed_ = true;
  }

 private:
  // The text comes from errno, so nothing that may change it belongs between the failed step and
  // this call.
  [[noreturn]] static void Fail(const char* what, const wxString& path) {
    throw std::runtime_error(std::string(what) + " " + Narrow(path) + ": " +
                             std::strerror(errno));
  }

  // Runs parallel to finals_: the same index means the same output.
  std::vector<std::unique_ptr<VQ::Platform::ReplacingFile>> files_;
  std::vector<wxString> finals_;
  std::size_t done_ = 0;
  bool committed_ = false;
};

// Writes every region of `image` (reduced once to 8 bits when the first output's extension
// asks for it), each followed by the source's Exif block and `after(k)`; `before(k)` runs
// before region k is written. The files get their names when all are written.
template <class S>
void WriteRegions(StandardizationJob& job, const RgbImage<S>& image,
                  const std::vector<Region>& regions, int bits, const wxString& exif_source,
                  const std::function<void(int)>& before, const std::function<void(int)>& after) {
  // The first extension decides for the whole task, so the list must not be empty and its paths
  // must share one format. A 16-bit task writing "jpg" reduces; one writing "tif" keeps its 16
  // bits.
  const bool reduce = bits != 8 && ReducesTo8Bits(wxFileName(regions.front().path).GetExt());
  RgbImage<unsigned char> reduced;
  if (reduce) Reduce(image, reduced);
  TaskOutputs outputs(regions);
  for (std::size_t k = 0; k < regions.size(); ++k) {
    // The callback may throw to cancel. Unwinding then destroys `outputs`, and no file gets its
    // final name.
    if (before) before(static_cast<int>(k));
    const Region temporary = outputs.Temporary(regions[k], k);
    if (reduce)
      WriteRegion(reduced, temporary, 8, job.JpegQuality());
    else
      WriteRegion(image, temporary, bits, job.JpegQuality());
    // Comes after the pixel export, which creates the file, and before the commit, so a final name
    // never stands for a file still waiting for this step.
    WriteConvertedExif(Narrow(exif_source), Narrow(temporary.path));
    if (after) after(static_cast<int>(k));
  }
  outputs.Commit();
}

// Reads size, bands and pixel type but no pixels, so an unsuitable file is refused before any
// image is allocated.
vigra::ImageImportInfo OpenHeader(const wxString& path) {
  return vigra::ImageImportInfo(Narrow(path).c_str());
}

}  // namespace

// Expects the extension without its dot, as GetExt returns it.
bool ReducesTo8Bits(const wxString& extension) {
  return extension.IsSameAs("jpg", false) || extension.IsSameAs("bmp", false);
}

// Cuts a 6:1 strip into six square files without building a second image: every region points into
// the strip itself.
template <class S>
void Cubic61ToCubeFaces(StandardizationJob& job, const wxString& input, const wxString& output,
                        const StandardizationSettings&, int task, int bits) {
  const vigra::ImageImportInfo info = OpenHeader(input);
  if (!HasBands134(info.numBands())) throw std::runtime_error("bands num error!");
  const int w = info.width();
  const int h = info.height();
  if (w != 6 * h) throw std::runtime_error("aspect ratio of source image is not 6:1.");
  const wxString text = ProgressText(output);
  job.PostTaskProgress(12, task, text);
  RgbImage<S> strip(w, h);
  // ReadRgb does not ask for a cancel, so this is the last chance before the whole picture is
  // read.
  job.CheckCancel();
  ReadRgb(info, strip);
  job.PostTaskProgress(30, task, text);
  std::vector<Region> faces;
  // With h = 1000, face 2 covers columns 2000 to 2999.
  for (int k = 0; k < 6; ++k) faces.push_back({vigra::Rect2D(k * h, 0, (k + 1) * h, h),
                                               CubeFacePath(output, k)});
  // Progress multiplies before it divides, which keeps the integer steps even: 41 after the first
  // face, 64 after the third and 98 after the last.
  WriteRegions<S>(
      job, strip, faces, bits, input, [&](int) { job.CheckCancel(); },
      [&](int k) { job.PostTaskProgress(30 + (k + 1) * 68 / 6, task, text); });
  job.PostTaskProgress(99, task, text);
}

// Turns a column of six faces into a row. The faces keep their order and are not rotated, only
// moved.
template <class S>
void Cubic16ToCubic61(StandardizationJob& job, const wxString& input, const wxString& output,
                      const StandardizationSettings&, int task, int bits) {
  const vigra::ImageImportInfo info = OpenHeader(input);
  if (!HasBands134(info.numBands())) throw std::runtime_error("bands num error!");
  const int w = info.width();
  const int h = info.height();
  if (h != 6 * w) throw std::runtime_error("aspect ratio of source image is not 1:6.");
  const wxString text = ProgressText(output);
  job.PostTaskProgress(10, task, text);
  RgbImage<S> source(w, h);
  job.CheckCancel();
  ReadRgb(info, source);
  job.PostTaskProgress(40, task, text);
  RgbImage<S> strip(h, w);
  // With w = 100, strip pixel (250, 10) lies in face 2 at column 50, so it comes from source pixel
  // (50, 210).
  for (int y = 0; y < w; ++y) {
    // Face k of the column (rows k*w ..) becomes face k of the row (columns k*w ..).
    for (int x = 0; x < h; ++x) {
      // Copy first: a reference into one cached image is gone after touching another.
      const vigra::RGBValue<S> p = source.PixelRef(x % w, (x / w) * w + y);
      strip.PixelRef(x, y) = p;
    }
    // Runs from 40 to 98; the last point is left for the written file.
    job.PostTaskProgress(40 + (y + 1) * 58 / w, task, text);
  }
  WriteRegions<S>(job, strip, {{vigra::Rect2D(0, 0, h, w), output}}, bits, input, nullptr,
                  [&](int) { job.PostTaskProgress(99, task, text); });
}

// The first file sets the face size and pixel type for all six. The loop checks it again like the
// others, so a first face that is not square is refused too. `at` throws when the list holds fewer
// than six paths.
template <class S>
void CubeFacesToCubic61(StandardizationJob& job, const std::vector<wxString>& faces,
                        const wxString& output, const StandardizationSettings&, int task,
                        int bits) {
  const vigra::ImageImportInfo first = OpenHeader(faces.at(0));
  const std::string pixel_type = first.getPixelType();
  const int f = first.height();
  RgbImage<S> strip(6 * f, f);
  job.PostTaskProgress(1, task, wxString());
  for (int k = 0; k < 6; ++k) {
    job.CheckCancel();
    const vigra::ImageImportInfo info = OpenHeader(faces.at(k));
    // The strip has one sample type S, so faces of mixed depth are refused rather than converted.
    if (info.getPixelType() != pixel_type) throw std::runtime_error("cube face image bit error");
    if (!HasBands134(info.numBands())) throw std::runtime_error("bands num error");
    // A face of another size would not fit the strip's F x F slot.
    if (info.width() != f || info.height() != f)
      throw std::runtime_error("cube face image size error");
    RgbImage<S> face(f, f);
    ReadRgb(info, face);
    for (int y = 0; y < f; ++y)
      for (int x = 0; x < f; ++x) {
        const vigra::RGBValue<S> p = face.PixelRef(x, y);
        strip.PixelRef(k * f + x, y) = p;
      }
    // Steps of 16, from 16 to 96. The message stays empty in this conversion.
    job.PostTaskProgress(96 * (k + 1) / 6, task, wxString());
  }
  WriteRegions<S>(job, strip, {{vigra::Rect2D(0, 0, 6 * f, f), output}}, bits, faces.at(0),
                  nullptr, [&](int) { job.PostTaskProgress(99, task, wxString()); });
}

// Places a square picture in a 2:1 frame: option 0 at the left, 1 in the centre, 2 twice side by
// side.
template <class S>
void Sphere11ToSphere21(StandardizationJob& job, const wxString& input, const wxString& output,
                        const StandardizationSettings& settings, int task, int bits) {
  const vigra::ImageImportInfo info = OpenHeader(input);
  if (!HasBands134(info.numBands())) throw std::runtime_error("bands num error!");
  const int w = info.width();
  if (w != info.height()) throw std::runtime_error("aspect ratio of source image is not 1:1.");
  const wxString text = ProgressText(output);
  job.PostTaskProgress(10, task, text);
  RgbImage<S> source(w, w);
  job.CheckCancel();
  ReadRgb(info, source);
  job.PostTaskProgress(40, task, text);
  const int option = settings.option_index;
  if (option < 0 || option > 2) throw std::runtime_error("conv type error");
  RgbImage<S> out(2 * w, w);
  // With w = 1000, option 1 fills columns 500 to 1499. Columns that no option writes keep the
  // value the new image gave them.
  const int left = option == 1 ? w / 2 : 0;
  for (int y = 0; y < w; ++y) {
    for (int x = 0; x < w; ++x) {
      const vigra::RGBValue<S> p = source.PixelRef(x, y);
      out.PixelRef(left + x, y) = p;
      if (option == 2) out.PixelRef(w + x, y) = p;
    }
  }
  WriteRegions<S>(job, out, {{vigra::Rect2D(0, 0, 2 * w, w), output}}, bits, input, nullptr,
                  [&](int) { job.PostTaskProgress(99, task, text); });
}

// Takes a square out of a 2:1 picture. The option numbers differ from those of Sphere11ToSphere21:
// here 1 is the right half and 2 the centre.
template <class S>
void Sphere21ToSphere11(StandardizationJob& job, const wxString& input, const wxString& output,
                        const StandardizationSettings& settings, int task, int bits) {
  const vigra::ImageImportInfo info = OpenHeader(input);
  if (!HasBands134(info.numBands())) throw std::runtime_error("bands num error!");
  const int h = info.height();
  if (info.width() != 2 * h) throw std::runtime_error("aspect ratio of source image is not 2:1.");
  const wxString text = ProgressText(output);
  job.PostTaskProgress(10, task, text);
  RgbImage<S> source(2 * h, h);
  job.CheckCancel();
  ReadRgb(info, source);
  job.PostTaskProgress(40, task, text);
  const int option = settings.option_index;
  if (option < 0 || option > 2) throw std::runtime_error("conv type error");
  // With h = 1000 the square starts at column 0, 1000 or 500. left + h never exceeds 2h, so the
  // copy stays inside the source.
  const int left = option == 0 ? 0 : option == 1 ? h : h / 2;
  RgbImage<S> out(h, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < h; ++x) {
      const vigra::RGBValue<S> p = source.PixelRef(left + x, y);
      out.PixelRef(x, y) = p;
    }
  WriteRegions<S>(job, out, {{vigra::Rect2D(0, 0, h, h), output}}, bits, input, nullptr,
                  [&](int) { job.PostTaskProgress(99, task, text); });
}

// The template bodies exist only in this file, and the header declares these instantiations
// extern. A new sample type or conversion therefore has to be added to both macros, or callers
// fail to link.
#define VQ_LAYOUT_INSTANTIATE(S)                                                              \
  template void Cubic61ToCubeFaces<S>(StandardizationJob&, const wxString&, const wxString&,  \
                                      const StandardizationSettings&, int, int);              \
  template void Cubic16ToCubic61<S>(StandardizationJob&, const wxString&, const wxString&,    \
                                    const StandardizationSettings&, int, int);                \
  template void CubeFacesToCubic61<S>(StandardizationJob&, const std::vector<wxString>&,      \
                                      const wxString&, const StandardizationSettings&, int,   \
                                      int);                                                   \
  template void Sphere11ToSphere21<S>(StandardizationJob&, const wxString&, const wxString&,  \
                                      const StandardizationSettings&, int, int);              \
  template void Sphere21ToSphere11<S>(StandardizationJob&, const wxString&, const wxString&,  \
                                      const StandardizationSettings&, int, int);
VQ_LAYOUT_INSTANTIATE(unsigned char)
VQ_LAYOUT_INSTANTIATE(unsigned short)
VQ_LAYOUT_INSTANTIATE(unsigned int)
#undef VQ_LAYOUT_INSTANTIATE

}  // namespace velquin
