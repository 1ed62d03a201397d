/*
 * Paints the animation's frames with plain rectangles and encodes them as a GIF in memory. The
 * frames share one palette of four colours, the dialog face and the three dot shades, which covers
 * every colour Frame paints.
 */
#include "velquin/update/busy_animation.h"

#include <wx/image.h>
#include <wx/anidecod.h>
#include <wx/imaggif.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/settings.h>

namespace velquin {
namespace {

constexpr int kDots = kBusyAnimationFrames;
constexpr int kDotSide = 9;
constexpr int kFrameMs = 90;

constexpr unsigned char kDotColours[3][3] = {{32, 96, 200}, {96, 144, 210}, {176, 190, 214}};

wxImage Frame(int lit, const wxColour& face, const wxPalette& palette) {
  wxImage image(kBusyAnimationWidth, kBusyAnimationHeight);
  image.SetRGB(wxRect(0, 0, kBusyAnimationWidth, kBusyAnimationHeight), face.Red(), face.Green(),
               face.Blue());
  const int pitch = kBusyAnimationWidth / kDots;
  const int top = (kBusyAnimationHeight - kDotSide) / 2;
  for (int d = 0; d < kDots; ++d) {
    // Each dot has 167 / 8 = 20 pixels, so dot 0 starts at (20 - 9) / 2 = 5 and dot 7 at 145,
    // which leaves 13 pixels free on the right.
    const int left = d * pitch + (pitch - kDotSide) / 2;
    const bool on = d == lit;
    // Adding kDots - 1 keeps the operand non-negative: for lit 0 the trail is dot 7, so the run
    // closes across the loop.
    const bool trail = d == (lit + kDots - 1) % kDots;
    const unsigned char* c = kDotColours[on ? 0 : trail ? 1 : 2];
    image.SetRGB(wxRect(left, top, kDotSide, kDotSide), c[0], c[1], c[2]);
  }
  // The coder takes exactly these colours.
  image.SetPalette(palette);
  return image;
}

}  // namespace

std::string BusyAnimationGif() {
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  // Entry 0 is the face colour; the loop shifts the dot colours to entries 1 to 3.
  unsigned char red[4] = {face.Red()}, green[4] = {face.Green()}, blue[4] = {face.Blue()};
  for (int i = 0; i < 3; ++i) {
    red[i + 1] = kDotColours[i][0];
    green[i + 1] = kDotColours[i][1];
    blue[i + 1] = kDotColours[i][2];
  }
  const wxPalette palette(4, red, green, blue);
  wxImageArray frames;
  for (int lit = 0; lit < kDots; ++lit) frames.Add(Frame(lit, face, palette));
  wxMemoryOutputStream out;
  wxGIFHandler gif;
  if (!gif.SaveAnimation(frames, &out, false, kFrameMs)) return std::string();
  std::string bytes(out.GetLength(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace velquin
