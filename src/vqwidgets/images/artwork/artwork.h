#pragma once
// The build-time artwork generator: every picture of the program's picture table is drawn here
// from its pixel table (or read from a PNG file named on the command line), encoded as PNG and
// written into a C++ source of the table.
#include <wx/image.h>

#include <functional>
#include <string>
#include <vector>

namespace VQ::Widgets::Artwork {

struct Picture {
  std::string name;
  wxImage image;
  bool teal_mask;  // teal (0, 128, 128) pixels become transparent when loaded
};

// A w x h picture filled with the teal key colour.
wxImage KeyedCanvas(int width, int height);
// Sets one pixel from a 0xRRGGBB value.
void Put(wxImage& image, int x, int y, unsigned rgb);
// The grey disabled face of a masked picture: its luminance, lightened (the key colour stays).
wxImage Greyed(wxImage image);
// A shape gives the colour (0xRRGGBB) at a pixel centre (x + .5, y + .5), or -1 for none.
using Shape = std::function<long(double x, double y)>;
// A w x h picture on the teal key with the shape's pixels put over it.
wxImage DrawShape(int width, int height, const Shape& shape);
// Adds a masked picture and its grey disabled face under `disabled_name`.
void AddWithDisabled(std::vector<Picture>& out, const std::string& name,
                     const std::string& disabled_name, const wxImage& image);
// Distance from (x, y) to the segment a-b.
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by);

// The pictures of the widget library.
void AddWidgetArtwork(std::vector<Picture>& out);
// The pictures of the zoomable image views.
void AddImageViewArtwork(std::vector<Picture>& out);
// The pictures of the small controls.
void AddControlArtwork(std::vector<Picture>& out);
// The pictures of the photo strips.
void AddStripArtwork(std::vector<Picture>& out);
// The notebook bar's button pictures.
void AddNotebookArtwork(std::vector<Picture>& out);
// The pictures of the stitch settings panels and the lens-type dialog.
void AddPanelArtwork(std::vector<Picture>& out);
// The pictures of the floating tool panels.
void AddToolPanelArtwork(std::vector<Picture>& out);

// The pictures of the crop circle panel.
void AddCropArtwork(std::vector<Picture>& out);
// The little-planet choice's nadir and zenith pictures.
void AddPlanetArtwork(std::vector<Picture>& out);
// The panorama image panel's tool-bar buttons.
void AddPreviewToolArtwork(std::vector<Picture>& out);
// The pictures of the publishing dialogs.
void AddPublishArtwork(std::vector<Picture>& out);
// The pictures of the source images workspace and the match-point panel.
void AddSourceImagesArtwork(std::vector<Picture>& out);
// The pictures of the GPS panel and the ceiling and floor panel.
void AddSidePanelArtwork(std::vector<Picture>& out);
// The panorama project's conversion tools.
void AddPanoToolArtwork(std::vector<Picture>& out);

}  // namespace VQ::Widgets::Artwork
