#include "publishdatamodel/process/hint_image.h"

#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cmath>
#include <memory>

#include "publishdatamodel/process/publish_failure.h"
#include "publishdatamodel/tour_file_helpers.h"

namespace {

void Fill(wxImage& image, const wxRect& rect, const wxColour& c) {
  image.SetRGB(rect, c.Red(), c.Green(), c.Blue());
}

}  // namespace

void CreateHintImage(const wxString& text, const wxFont& font, const wxColour& text_colour,
                     const wxColour& border_colour, const wxColour& background_colour,
                     const wxString& file) {
  if (text.empty()) return;
  // Colours and fonts are shared by reference count; these copies are this thread's own, built
  // from their values (a font read from its text form would ask the display for defaults).
  wxFontInfo info(font.IsOk() ? font.GetFractionalPointSize() : 10.0);
  if (font.IsOk()) {
    info.FaceName(font.GetFaceName())
        .Style(font.GetStyle())
        .Weight(font.GetNumericWeight())
        .Underlined(font.GetUnderlined());
  }
  const wxFont own_font(info);
  const wxColour ink(text_colour.Red(), text_colour.Green(), text_colour.Blue());
  double w = 0, h = 0;
  {
    wxImage probe(1, 1);
    std::unique_ptr<wxGraphicsContext> measure(wxGraphicsContext::Create(probe));
    if (measure) {
      measure->SetFont(own_font, ink);
      measure->GetTextExtent(text, &w, &h);
    }
  }
  const int width = static_cast<int>(std::ceil(w)) + 2;
  const int height = static_cast<int>(std::ceil(h)) + 2;
  wxImage image(width, height);
  bool ok = image.IsOk() && w > 0 && h > 0;
  if (ok) {
    Fill(image, wxRect(0, 0, width, height), border_colour);
    Fill(image, wxRect(1, 1, width - 2, height - 2), background_colour);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    ok = gc != nullptr;
    if (ok) {
      gc->SetFont(own_font, ink);
      gc->DrawText(text, 1, 1);
    }
  }  // the context writes its surface back into the image here
  if (ok) {
    wxLogNull quiet;  // thrown below
    ok = image.SaveFile(file, wxBITMAP_TYPE_JPEG);
  }
  if (!ok) VQ::Publish::ThrowTranslated("create hint %s failed", SafeFileName(file));
}
