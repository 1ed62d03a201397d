// The pixel accessors of a photo record: everything goes through the image pool under the
// image mutex; turning and mirroring happen after it is released.
#include <memory>
#include <string>

#include <wx/image.h>

#include "datamodel/image_mutex.h"
#include "datamodel/image_pool.h"
#include "datamodel/orientation.h"
#include "datamodel/records.h"

// Takes the lock twice, with the slow file reading in between, so the pool may change meanwhile
// and is asked again. An exception at any point resets members already set.
SourceImage::SourceImage(const std::string& path) {
  EnsureImageMutex();
  if (path.empty()) return;
  try {
    ImagePool* pool = ImagePool::Instance();
    bool known = false;
    std::string swap_folder;
    {
      // The swap folder is copied under the lock so that PrepareImage can work without it.
      ScopedImageLock lock;
      known = pool->Contains(path);
      swap_folder = pool->GetSwapFolder();
    }
    // The file is read without the lock: photos described side by side do not wait for each
    // other's headers and Exif data.
    std::unique_ptr<ImagePoolItem> item =
        known ? nullptr : ImagePool::PrepareImage(path, swap_folder);
    ScopedImageLock lock;
    if (item) pool->AdoptImage(std::move(item));
    // Covers a photo that was known at the first look but has left the pool since, and one for
    // which nothing was prepared. This load runs under the lock.
    if (!pool->Contains(path)) pool->LoadImage(path);
    FileName = path;
    Rect = ImageRect{0, 0, pool->GetWidth(path), pool->GetHeight(path)};
    BitDepth = pool->GetBitDepth(path);
    Exif = pool->GetExif(path);
    // The record starts unturned; a saved orientation is applied later by ReadXml. Info keeps its
    // defaults.
    Orientation = 1;
    Enable = true;
    Shift = false;
  } catch (...) {
    *this = SourceImage();
  }
}

wxImage SourceImage::GetImage() const {
  wxImage image;
  {
    ScopedImageLock lock;
    image = ImagePool::Instance()->GetImage(FileName);
  }
  return image.IsOk() ? ToShownOrientation(image, Orientation) : image;
}

wxImage SourceImage::GetImageRegion(const ImageRect& r) const {
  // `r` is in shown pixels but the pool cuts stored ones, so the rectangle is mapped back first;
  // only the cut piece is then turned.
  const ImageRect stored = StoredRect(r, Orientation, ShownWidth(), ShownHeight());
  wxImage image;
  {
    ScopedImageLock lock;
    image = ImagePool::Instance()->GetSubImage(FileName, stored);
  }
  return image.IsOk() ? ToShownOrientation(image, Orientation) : image;
}

// The size applies before turning: 100 x 50 asked of a photo on its side comes back as 50 x 100.
wxImage SourceImage::GetThumbnail(int width, int height) const {
  wxImage image;
  {
    ScopedImageLock lock;
    image = ImagePool::Instance()->GetThumbnail(FileName, width, height);
  }
  return image.IsOk() ? ToShownOrientation(image, Orientation) : image;
}

bool SourceImage::HasMask() const {
  ScopedImageLock lock;
  return ImagePool::Instance()->HasMask(FileName);
}

wxImage SourceImage::GetMaskedImage() const {
  wxImage image;
  {
    ScopedImageLock lock;
    image = ImagePool::Instance()->GetImageWithMask(FileName);
  }
  return image.IsOk() ? ToShownOrientation(image, Orientation) : image;
}

wxImage SourceImage::GetMaskedImageRegion(const ImageRect& r) const {
  const ImageRect stored = StoredRect(r, Orientation, ShownWidth(), ShownHeight());
  wxImage image;
  {
    ScopedImageLock lock;
    image = ImagePool::Instance()->GetSubImageWithMask(FileName, stored);
  }
  return image.IsOk() ? ToShownOrientation(image, Orientation) : image;
}

// Runs the opposite way to the getters: both the position and the picture are brought to stored
// orientation before the lock is taken. Only the corner of `at` is used; the extent comes from the
// turned picture.
void SourceImage::SetMask(const wxImage& picture, int x, int y) const {
  if (!picture.IsOk()) return;
  const ImageRect at = StoredRect(ImageRect{x, y, picture.GetWidth(), picture.GetHeight()},
                                  Orientation, ShownWidth(), ShownHeight());
  const wxImage stored = ToStoredOrientation(picture, Orientation);
  ScopedImageLock lock;
  ImagePool::Instance()->SetMaskRect(FileName, stored, at.x, at.y);
}

void SourceImage::ClearMask() const {
  ScopedImageLock lock;
  ImagePool::Instance()->RemoveMask(FileName);
}
