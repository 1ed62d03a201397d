#include "velquin/update/busy_animation.h"

#include <wx/image.h>
#include <wx/anidecod.h>
#include <wx/imaggif.h>
#include <wx/mstream.h>
#include <wx/settings.h>

namespace velquin {
namespace {

constexpr int kDots = kBusyAnimationFrames;
constexpr int kDotSide = 9;
constexpr int kFrameMs = 90;

wxImage Frame(int lit, const wxColour& face) {
  wxImage image(kBusyAnimationWidth, kBusyAnimationHeight);
  image.SetRGB(wxRect(0, 0, kBusyAnimationWidth, kBusyAnimationHeight), face.Red(), face.Green(),
               face.Blue());
  const int pitch = kBusyAnimationWidth / kDots;
  const int top = (kBusyAnimationHeight - kDotSide) / 2;
  for (int d = 0; d < kDots; ++d) {
    const int left = d * pitch + (pitch - kDotSide) / 2;
    const bool on = d == lit;
    const bool trail = d == (lit + kDots - 1) % kDots;
    const unsigned char r = on ? 32 : trail ? 96 : 176;
    const unsigned char g = on ? 96 : trail ? 144 : 190;
    const unsigned char b = on ? 200 : trail ? 210 : 214;
    image.SetRGB(wxRect(left, top, kDotSide, kDotSide), r, g, b);
  }
  return image;
}

}  // namespace

std::string BusyAnimationGif() {
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  wxImageArray frames;
  for (int lit = 0; lit < kDots; ++lit) frames.Add(Frame(lit, face));
  wxMemoryOutputStream out;
  wxGIFHandler gif;
  if (!gif.SaveAnimation(frames, &out, false, kFrameMs)) return std::string();
  std::string bytes(out.GetLength(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace velquin
