/*
 * Draws the pictures the photo editing tests load and wires a test's panels to each other through
 * two callbacks of the fixture's view. Queries and commands reach on_view_event, which answers by
 * writing into the event or by calling a panel. Centre and radius changes are handled in
 * after_change, where a preview goes to the panel that did not send it and a commit makes both
 * panels read again. The callbacks keep plain panel pointers, so the panels must live as long as
 * events can arrive.
 */
#include "tests/velquin/photoedit/photo_fixtures.h"

#include <cmath>
#include <random>

#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>
#include <vigra/rgbvalue.hxx>

#include "velquin/photoedit/crop_circle_panel.h"
#include "velquin/photoedit/crop_panel.h"

namespace PhotoEditTest {

void WriteDisc(const std::string& path, int width, int height, int cx, int cy, int r, int bits) {
  // Samples of the disc scale with the depth, so the 16-bit file is not a copy of the 8-bit.
  const int scale = bits == 16 ? 256 : 1;
  vigra::BasicImage<vigra::RGBValue<vigra::UInt16>> image(width, height);
  // The fixed seed gives the same noise on each run.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> noise(-20, 20);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (std::hypot(x - cx, y - cy) > r) continue;
      // v lies between 90 and 210 and the channels between 80 and 220, so the disc stands clear of
      // the black around it. Times 256 the largest sample is 56320, which still fits 16 bits.
      const int v = 150 + static_cast<int>(40 * std::sin(x * 0.05) * std::cos(y * 0.07)) +
                    noise(rng);
      image(x, y) = vigra::RGBValue<vigra::UInt16>(v * scale, (v + 10) * scale, (v - 10) * scale);
    }
  }
  vigra::ImageExportInfo info(path.c_str());
  info.setPixelType(bits == 16 ? "UINT16" : "UINT8");
  vigra::exportImage(vigra::srcImageRange(image), info);
}

void Write32BitTiff(const std::string& path, int width, int height) {
  // Each of these samples is above 65535, so none could be held in 16 bits.
  vigra::BasicImage<vigra::RGBValue<vigra::UInt32>> image(
      width, height, vigra::RGBValue<vigra::UInt32>(100000, 200000, 300000));
  vigra::exportImage(vigra::srcImageRange(image),
                     vigra::ImageExportInfo(path.c_str()).setPixelType("UINT32"));
}

void WriteMaskPng(const std::string& path, int width, int height, const wxColour& colour,
                  int alpha) {
  wxImage image(width, height, false);
  image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
  // An alpha of 0 gives a fully transparent mask, a negative one a file without an alpha channel.
  // InitAlpha makes the buffer that GetAlpha returns, so it comes first.
  if (alpha >= 0) {
    image.InitAlpha();
    std::fill(image.GetAlpha(), image.GetAlpha() + width * height,
              static_cast<unsigned char>(alpha));
  }
  ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) << path;
}

void PhotoPanelTest::ActAsStitchView(CropCirclePanel* circle, CropPanel* crop) {
  view().on_view_event = [this, circle, crop](wxEvent& event) {
    if (auto* select = dynamic_cast<vqGetCropPanelSelectEvent*>(&event)) {
      select->Index = crop ? crop->GetCurrentIndex() : view().crop_index;
    } else if (auto* apply = dynamic_cast<vqGetCenterApplyEvent*>(&event)) {
      if (circle) apply->Apply = circle->IsApplyToAll();
    } else if (auto* mode = dynamic_cast<vqCropPanelDragModeEvent*>(&event)) {
      // The modes go round: 0 gives 1, 1 gives 2, and 2 or another value gives 0.
      if (crop) crop->SetDragMode(mode->Mode == 0 ? 1 : mode->Mode == 1 ? 2 : 0);
    } else if (auto* brush = dynamic_cast<vqCropPanelBrushTypeEvent*>(&event)) {
      if (crop) crop->SetBrush(brush->Size, brush->Type);
    } else if (auto* mask = dynamic_cast<vqCropPanelMaskEvent*>(&event)) {
      if (!crop) return;
      if (mask->Command == 0) crop->Unmask();
      if (mask->Command == 1) crop->ExportMask();
      if (mask->Command == 2) crop->ImportMask();
    } else if (event.GetEventType() == vqEVT_CURRENT_CENTER_RADIUS) {
      if (circle) circle->RefreshFromDocument();
    }
  };
  view().after_change = [circle, crop](wxEvent& event) {
    auto* mod = dynamic_cast<vqModCenterRadiusEvent*>(&event);
    if (!mod) return;
    const wxPoint centre(mod->Center_X, mod->Center_Y);
    if (!mod->Changed) {
      // The sender is compared with each panel so that a preview is not written back into the
      // panel it came from.
      if (circle && crop && event.GetEventObject() == crop) circle->SetCenterRadius(centre, mod->Radius);
      if (crop && circle && event.GetEventObject() == circle) crop->SetCircle(centre, mod->Radius);
      return;
    }
    if (crop) crop->RefreshCircle();
    if (circle) circle->RefreshFromDocument();
  };
}

}  // namespace PhotoEditTest
