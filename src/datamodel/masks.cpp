// The project's mask files (PNG pictures with alpha, one per photo) and blend-mask files (one
// TIFF per mask).
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <vigra/impex.hxx>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include "datamodel/data_model.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A path that does not exist, or is a folder, gives false. The callers rely on this to skip absent
// mask files without raising an error.
bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// GetName drops both the folder and the extension, so "/a/img.jpg" and "/b/img.png" both give
// "img". MaskFileNames has to tell such photos apart.
std::string BaseName(const std::string& path) {
  return wxFileName(wxString::FromUTF8(path.c_str())).GetName().utf8_string();
}

std::string MaskFileName(const std::string& folder, const std::string& base) {
  return folder + "/" + base + "_mask.png";
}

std::string IndexedMaskFileName(const std::string& folder, const std::string& base, size_t index) {
  return folder + "/" + base + "_" + std::to_string(index) + "_mask.png";
}

// wxImage takes ownership of the added handler, so it is not deleted here. The check keeps
// repeated saves and loads from adding another one.
void EnsurePngHandler() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

std::string BlendMaskFile(const std::string& folder, size_t n) {
  return folder + "/" + std::to_string(n) + ".tiff";
}

// Mask n goes to "<n>.tiff", counted from 0 without gaps, which is the numbering LoadMaskList
// expects. A null pixel_type leaves the sample type of the file to vigra.
template <class Pixel>
void SaveMaskList(const std::vector<vigra::BasicImage<Pixel>>& list, const std::string& folder,
                  const char* pixel_type) {
  for (size_t n = 0; n < list.size(); ++n) {
    vigra::ImageExportInfo info(BlendMaskFile(folder, n).c_str());
    if (pixel_type) info.setPixelType(pixel_type);
    vigra::exportImage(vigra::srcImageRange(list[n]), info);
  }
}

// Counts up from "0.tiff" and stops at the first number without a file: with 0, 1 and 3 present,
// the list holds two masks. The result is never null, and each mask keeps the size of its own
// file.
template <class Pixel>
std::shared_ptr<std::vector<vigra::BasicImage<Pixel>>> LoadMaskList(const std::string& folder) {
  auto list = std::make_shared<std::vector<vigra::BasicImage<Pixel>>>();
  for (size_t n = 0; IsFile(BlendMaskFile(folder, n)); ++n) {
    const vigra::ImageImportInfo info(BlendMaskFile(folder, n).c_str());
    vigra::BasicImage<Pixel> mask(info.width(), info.height());
    vigra::importImage(info, vigra::destImage(mask));
    list->push_back(std::move(mask));
  }
  return list;
}

// The mask file of every photo, decided from the whole list, so that saving and loading agree
// whichever photos have masks: the first photo of a name (letter case aside) gets
// "<name>_mask.png", a later photo of that name in another folder "<name>_<index>_mask.png".
std::vector<std::string> MaskFileNames(const std::vector<SourceImage>& images,
                                       const std::string& folder) {
  std::vector<std::string> files;
  std::set<wxString> used;
  for (size_t i = 0; i < images.size(); ++i) {
    const std::string base = BaseName(images[i].FileName);
    // insert reports false when the lower-cased name is already in the set. Photos "x/IMG.jpg" at
    // 0 and "y/img.jpg" at 1 give "IMG_mask.png" and "img_1_mask.png". The number is the list
    // position, so the photos must be in the same order when saving and loading.
    const bool taken = !used.insert(wxString::FromUTF8(base.c_str()).Lower()).second;
    files.push_back(taken ? IndexedMaskFileName(folder, base, i) : MaskFileName(folder, base));
  }
  return files;
}

}  // namespace

// A failure for one photo is logged and the loop goes on with the next, so the caller learns of it
// only through the log.
void DataModel::SaveMasks(const std::string& folder) const {
  EnsurePngHandler();
  const std::vector<std::string> files = MaskFileNames(image_list_, folder);
  for (size_t i = 0; i < image_list_.size(); ++i) {
    const SourceImage& s = image_list_[i];
    const std::string& file = files[i];
    if (!s.HasMask()) {
      // A mask removed since the last save must not come back on the next opening.
      if (IsFile(file) && ::unlink(file.c_str()) != 0)
        wxLogError("cannot delete the old mask file %s", wxString::FromUTF8(file.c_str()));
      continue;
    }
    const wxImage mask = s.GetMaskedImage();
    if (!mask.IsOk() || !mask.SaveFile(wxString::FromUTF8(file.c_str()), wxBITMAP_TYPE_PNG))
      wxLogError("cannot save the mask of %s as %s", wxString::FromUTF8(s.FileName.c_str()),
                 wxString::FromUTF8(file.c_str()));
  }
}

void LoadImageMasks(const std::vector<SourceImage>& images, const std::string& folder) {
  EnsurePngHandler();
  const std::vector<std::string> files = MaskFileNames(images, folder);
  for (size_t i = 0; i < images.size(); ++i) {
    if (!IsFile(files[i])) continue;
    wxImage mask;
    {
      wxLogNull quiet;  // an unreadable mask file is the same as none
      mask.LoadFile(wxString::FromUTF8(files[i].c_str()), wxBITMAP_TYPE_ANY);
    }
    // Photos without a readable mask file are left as they are; no mask is cleared here.
    if (mask.IsOk()) images[i].SetMask(mask, 0, 0);
  }
}

// Only the list that matches BitDepth is written. A missing folder or a null list writes nothing.
void CommParam::SaveBlendMasks(const std::string& folder) const {
  if (!IsFolder(folder)) return;
  if (BitDepth == 8 && Masks8) SaveMaskList(*Masks8, folder, nullptr);
  if (BitDepth == 16 && Masks16) SaveMaskList(*Masks16, folder, "UINT16");
}

// The sample type of "0.tiff" decides the depth for the whole folder: UINT8 selects Masks8,
// anything else is read into Masks16. Without that file, BitDepth and both lists keep their
// values.
void CommParam::LoadBlendMasks(const std::string& folder) {
  if (!IsFile(BlendMaskFile(folder, 0))) return;
  const vigra::ImageImportInfo first(BlendMaskFile(folder, 0).c_str());
  if (std::string(first.getPixelType()) == "UINT8") {
    BitDepth = 8;
    Masks8 = LoadMaskList<vigra::UInt8>(folder);
  } else {
    BitDepth = 16;
    Masks16 = LoadMaskList<vigra::UInt16>(folder);
  }
}
