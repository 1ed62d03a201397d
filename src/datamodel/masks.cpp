// The project's mask files (PNG pictures with alpha, one per photo) and blend-mask files (one
// TIFF per mask).
#include <sys/stat.h>

#include <set>
#include <string>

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

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string BaseName(const std::string& path) {
  return wxFileName(wxString::FromUTF8(path.c_str())).GetName().utf8_string();
}

std::string MaskFileName(const std::string& folder, const std::string& base) {
  return folder + "/" + base + "_mask.png";
}

std::string IndexedMaskFileName(const std::string& folder, const std::string& base, size_t index) {
  return folder + "/" + base + "_" + std::to_string(index) + "_mask.png";
}

void EnsurePngHandler() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

std::string BlendMaskFile(const std::string& folder, size_t n) {
  return folder + "/" + std::to_string(n) + ".tiff";
}

template <class Pixel>
void SaveMaskList(const std::vector<vigra::BasicImage<Pixel>>& list, const std::string& folder,
                  const char* pixel_type) {
  for (size_t n = 0; n < list.size(); ++n) {
    vigra::ImageExportInfo info(BlendMaskFile(folder, n).c_str());
    if (pixel_type) info.setPixelType(pixel_type);
    vigra::exportImage(vigra::srcImageRange(list[n]), info);
  }
}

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

}  // namespace

void DataModel::SaveMasks(const std::string& folder) const {
  EnsurePngHandler();
  std::set<wxString> used;
  for (size_t i = 0; i < image_list_.size(); ++i) {
    const SourceImage& s = image_list_[i];
    if (!s.HasMask()) continue;
    const std::string base = BaseName(s.FileName);
    // Photos of one name in different folders: the later ones get their index in the name.
    const bool taken = !used.insert(wxString::FromUTF8(base.c_str()).Lower()).second;
    const std::string file = taken ? IndexedMaskFileName(folder, base, i) : MaskFileName(folder, base);
    const wxImage mask = s.GetMaskedImage();
    if (!mask.IsOk() || !mask.SaveFile(wxString::FromUTF8(file.c_str()), wxBITMAP_TYPE_PNG))
      wxLogError("cannot save the mask of %s as %s", wxString::FromUTF8(s.FileName.c_str()),
                 wxString::FromUTF8(file.c_str()));
  }
}

void LoadImageMasks(const std::vector<SourceImage>& images, const std::string& folder) {
  EnsurePngHandler();
  for (size_t i = 0; i < images.size(); ++i) {
    const std::string base = BaseName(images[i].FileName);
    std::string file = IndexedMaskFileName(folder, base, i);
    if (!IsFile(file)) file = MaskFileName(folder, base);
    if (!IsFile(file)) continue;
    wxImage mask;
    {
      wxLogNull quiet;  // an unreadable mask file is the same as none
      mask.LoadFile(wxString::FromUTF8(file.c_str()), wxBITMAP_TYPE_ANY);
    }
    if (mask.IsOk()) images[i].SetMask(mask, 0, 0);
  }
}

void CommParam::SaveBlendMasks(const std::string& folder) const {
  if (!IsFolder(folder)) return;
  if (BitDepth == 8 && Masks8) SaveMaskList(*Masks8, folder, nullptr);
  if (BitDepth == 16 && Masks16) SaveMaskList(*Masks16, folder, "UINT16");
}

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
