// Draws the nine pictures of the layout-conversion dialog into the folder given as the only
// argument: the three cube layouts (483 x 100) and the three options of each sphere aspect
// conversion (130 x 90). Coloured blocks stand for the cube faces and the panorama's halves.
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>

namespace {

struct Colour {
  unsigned char r, g, b;
};
const Colour kFaces[6] = {{220, 60, 60},  {60, 170, 60},   {60, 90, 220},
                          {230, 190, 40}, {235, 235, 235}, {90, 90, 90}};
const Colour kPaper = {250, 250, 250};
const Colour kInk = {40, 40, 40};
const Colour kLeftHalf = {70, 140, 210};
const Colour kRightHalf = {230, 150, 60};
const Colour kBlack = {0, 0, 0};

void Box(wxImage& img, int x, int y, int w, int h, Colour c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (i >= 0 && j >= 0 && i < img.GetWidth() && j < img.GetHeight()) img.SetRGB(i, j, c.r, c.g, c.b);
}

// A right-pointing arrow centred at (x, y).
void Arrow(wxImage& img, int x, int y, int len) {
  Box(img, x - len / 2, y - 1, len - 6, 3, kInk);
  for (int k = 0; k < 7; ++k) Box(img, x + len / 2 - 7 + k, y - 6 + k, 1, 13 - 2 * k, kInk);
}

void Strip(wxImage& img, int x, int y, int side, bool vertical) {
  for (int k = 0; k < 6; ++k)
    Box(img, vertical ? x : x + k * side, vertical ? y + k * side : y, side, side, kFaces[k]);
}

void Faces(wxImage& img, int x, int y, int side) {
  for (int k = 0; k < 6; ++k) Box(img, x + (k % 3) * (side + 4), y + (k / 3) * (side + 4), side, side, kFaces[k]);
}

wxImage Blank(int w, int h) {
  wxImage img(w, h);
  Box(img, 0, 0, w, h, kPaper);
  return img;
}

// A 2:1 panorama of height h: its left and right halves in two colours.
void Sphere21(wxImage& img, int x, int y, int h) {
  Box(img, x, y, h, h, kLeftHalf);
  Box(img, x + h, y, h, h, kRightHalf);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures FOLDER\n");
    return 2;
  }
  wxInitializer init;
  if (!init.IsOk()) return 2;
  wxInitAllImageHandlers();
  const wxString dir = wxString::FromUTF8(argv[1]);
  bool ok = true;
  auto save = [&](const wxImage& img, const char* name) {
    ok = img.SaveFile(dir + "/" + name, wxBITMAP_TYPE_PNG) && ok;
  };

  wxImage p = Blank(483, 100);
  Faces(p, 20, 14, 34);
  Arrow(p, 170, 50, 40);
  Strip(p, 200, 35, 44, false);
  save(p, "61211.png");

  p = Blank(483, 100);
  Strip(p, 10, 35, 44, false);
  Arrow(p, 300, 50, 40);
  Faces(p, 340, 14, 34);
  save(p, "11261.png");

  p = Blank(483, 100);
  Strip(p, 60, 2, 16, true);
  Arrow(p, 130, 50, 40);
  Strip(p, 170, 35, 44, false);
  save(p, "16261.png");

  // 1:1 to 2:1: the square at the left, centred with black sides, or twice.
  for (int option = 0; option < 3; ++option) {
    p = Blank(130, 90);
    Box(p, 4, 30, 30, 30, kLeftHalf);
    Arrow(p, 47, 45, 18);
    Box(p, 62, 30, 64, 32, kBlack);
    if (option == 0) Box(p, 62, 30, 32, 32, kLeftHalf);
    if (option == 1) Box(p, 78, 30, 32, 32, kLeftHalf);
    if (option == 2) {
      Box(p, 62, 30, 32, 32, kLeftHalf);
      Box(p, 94, 30, 32, 32, kLeftHalf);
    }
    save(p, option == 0 ? "11221-1.png" : option == 1 ? "11221-2.png" : "11221-3.png");
  }
  // 2:1 to 1:1: the left square, the right square or the centre square.
  for (int option = 0; option < 3; ++option) {
    p = Blank(130, 90);
    Sphere21(p, 4, 30, 30);
    const int left = option == 0 ? 4 : option == 1 ? 34 : 19;
    Box(p, left, 27, 30, 2, kInk);
    Box(p, left, 61, 30, 2, kInk);
    Arrow(p, 82, 45, 18);
    wxImage cut = p.GetSubImage(wxRect(left, 30, 30, 30));
    p.Paste(cut, 96, 30);
    save(p, option == 0 ? "21211-1.png" : option == 1 ? "21211-2.png" : "21211-3.png");
  }
  return ok ? 0 : 1;
}
