/*
 * Looks up compiled-in PNG data by name with a linear scan and decodes it afresh on each call,
 * caching nothing. NamedBitmap builds on NamedImage, so an unknown name or failed decode logs an
 * error and yields an invalid object from either. Names match byte for byte as UTF-8, case
 * included.
 */
#include "vqwidgets/images/named_images.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include <cstring>

#include "vqwidgets/images/named_images_data.h"

namespace VQ::Widgets {

namespace {

const detail::NamedImageData* Find(const wxString& name) {
  const wxScopedCharBuffer utf8 = name.utf8_str();
  for (std::size_t i = 0; i < detail::kNamedImageDataCount; ++i) {
    if (std::strcmp(detail::kNamedImageData[i].name, utf8.data()) == 0) {
      return &detail::kNamedImageData[i];
    }
  }
  return nullptr;
}

}  // namespace

bool HasNamedImage(const wxString& name) { return Find(name) != nullptr; }

wxImage NamedImage(const wxString& name) {
  const detail::NamedImageData* entry = Find(name);
  if (entry == nullptr) {
    wxLogError("No picture named \"%s\" is built into the program.", name);
    return wxImage();
  }
  // wxImage takes ownership of the handler; the check keeps later calls from registering another.
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream in(entry->png, entry->size);
  wxImage image(in, wxBITMAP_TYPE_PNG);
  if (!image.IsOk()) {
    wxLogError("The built-in picture \"%s\" cannot be decoded.", name);
    return wxImage();
  }
  // Only exact matches turn transparent: a pixel of (0, 128, 129) stays visible.
  if (entry->teal_mask) image.SetMaskColour(kMaskRed, kMaskGreen, kMaskBlue);
  return image;
}

wxBitmap NamedBitmap(const wxString& name) {
  const wxImage image = NamedImage(name);
  // Converting an invalid image would trip a wxWidgets assertion.
  return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

std::vector<wxString> NamedImageNames() {
  std::vector<wxString> names;
  for (std::size_t i = 0; i < detail::kNamedImageDataCount; ++i) {
    names.push_back(wxString::FromUTF8(detail::kNamedImageData[i].name));
  }
  return names;
}

}  // namespace VQ::Widgets
