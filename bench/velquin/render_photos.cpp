/*
 * Decodes photos in parallel into cached images of one sample type. A photo that already has the
 * wanted depth is imported directly; others are decoded into a temporary cached image and
 * converted pixel by pixel. Each task writes to its own slot of a local vector, and the caller's
 * vector receives the results once every photo has loaded. A failure makes the whole load return
 * false.
 */
#include "bench/velquin/render_photos.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include <wx/string.h>

#include "cached_file_image/cf_import.h"
#include "cached_file_image/cfimage_manager.h"
#include "platform/threads.h"

namespace vqbench {
namespace {

// Sample conversions between the photo's depth and the render's: 8 -> 16 spreads 0..255 over
// 0..65535, 16 -> 8 rounds to the nearest step.
template <class To, class From>
To ConvertSample(From v) {
  if constexpr (sizeof(To) == sizeof(From)) {
    return static_cast<To>(v);
  } else if constexpr (sizeof(To) > sizeof(From)) {
    // 257 is 65535 / 255, so 255 becomes 65535 and 128 becomes 32896.
    return static_cast<To>(v * 257u);
  } else {
    // Adding 128, half of 257, rounds: 32896 returns to 128. The largest input gives 65663 / 257 =
    // 255, so the result stays in range.
    return static_cast<To>((static_cast<unsigned>(v) + 128u) / 257u);
  }
}

// From is named by the caller and To follows from out. The decoded photo and the converted one
// exist together until the return.
template <class From, class To>
void LoadAndConvert(const std::wstring& path, int orientation,
                    vigra::CachedFileImage<vigra::RGBValue<To>>& out) {
  vigra::CachedFileImage<vigra::RGBValue<From>> photo;
  ImportCachedImage<From>(path, orientation, photo);
  out.Resize(photo.width(), photo.height(), vigra::RGBValue<To>(To(0), To(0), To(0)));
  for (int y = 0; y < photo.height(); ++y) {
    for (int x = 0; x < photo.width(); ++x) {
      const vigra::RGBValue<From> p = photo.PixelRef(x, y);
      out.PixelRef(x, y) = vigra::RGBValue<To>(ConvertSample<To>(p.red()),
                                               ConvertSample<To>(p.green()),
                                               ConvertSample<To>(p.blue()));
    }
  }
}

}  // namespace

template <class T>
bool LoadRenderImages(const std::vector<SourceImage>& images, std::vector<RenderImage<T>>& out) {
  std::vector<RenderImage<T>> loaded(images.size());
  // The names are converted before the parallel part, so the tasks just read this vector.
  std::vector<std::wstring> paths;
  for (const SourceImage& s : images)
    paths.push_back(wxString::FromUTF8(s.FileName.c_str()).ToStdWstring());
  // Photos decoded side by side, each into its own cached image.
  auto load = [&](int i) {
    const SourceImage& s = images[static_cast<std::size_t>(i)];
    RenderImage<T>& r = loaded[static_cast<std::size_t>(i)];
    r.alpha.Resize(1, 1, T(0));
    const std::wstring& path = paths[static_cast<std::size_t>(i)];
    if (s.BitDepth == static_cast<int>(8 * sizeof(T)))
      ImportCachedImage<T>(path, s.Orientation, r.image);
    else if (s.BitDepth == 8)
      LoadAndConvert<vigra::UInt8>(path, s.Orientation, r.image);
    else if (s.BitDepth == 16)
      LoadAndConvert<vigra::UInt16>(path, s.Orientation, r.image);
    else
      throw std::runtime_error("unsupported bit depth " + std::to_string(s.BitDepth));
    // Its last tile may go to the photos the other threads decode.
    vigra::cf_detail::LeaveLastTile();
  };
  // One slot per photo, so tasks can record errors without a lock.
  std::vector<std::string> errors(images.size());
  auto guarded = [&](int i) {
    try {
      load(i);
    } catch (const std::exception& e) {
      // The text is stored under the photo's index before rethrowing, because the exception itself
      // does not say which photo failed.
      errors[static_cast<std::size_t>(i)] = e.what();
      throw;
    }
  };
  try {
    VQ::Platform::ForEachSideBySide(static_cast<int>(images.size()), guarded);
  } catch (const std::exception&) {
    // Searching by index reports the first failed photo in list order, whichever failed first in
    // time, and prints that one alone.
    for (std::size_t i = 0; i < images.size(); ++i) {
      if (errors[i].empty()) continue;
      std::fprintf(stderr, "error: %s: %s\n", images[i].FileName.c_str(), errors[i].c_str());
      return false;
    }
    return false;
  }
  // Results are appended, so entries already in out stay; after a failure out is unchanged.
  for (RenderImage<T>& r : loaded) out.push_back(std::move(r));
  return true;
}

template bool LoadRenderImages<vigra::UInt8>(const std::vector<SourceImage>&,
                                             std::vector<RenderImage<vigra::UInt8>>&);
template bool LoadRenderImages<vigra::UInt16>(const std::vector<SourceImage>&,
                                              std::vector<RenderImage<vigra::UInt16>>&);

}  // namespace vqbench
