#pragma once
// HTML5 tours for the browser checks of the published viewer: tile sets of a colour-coded cube
// (each face one colour, its top-left quarter marked, so the orientation inside a face shows)
// with the real tile names, a scene creator that gives them to the publishing engine, and tour
// pages with a script of hooks run before the viewer.
//
// The tests of the HTML5 viewer and the publish-dialog and stitch-output tests that check
// their published tours use these with support/headless_browser.h.
#include <string>

#include "publishdatamodel/process/publish_process.h"
#include "publishdatamodel/publish_param.h"
#include "support/headless_browser.h"
#include "support/publish_run.h"

namespace VQ::Test {

// Faces 0..5: front, right, back, left, top, bottom.
extern const Rgb kCubeFaceColours[6];
// The top-left quarter (in face co-ordinates, x and y below a quarter of the edge) of a face.
extern const Rgb kCubeMarkerColour;
inline constexpr double kCubeMarkerExtent = 0.25;

// The colour of face point (fx, fy), both 0..1 from the face's top-left corner.
Rgb CubeColourAt(int face, double fx, double fy);

// Writes the tiles "{l-1}_{face}_{row}_{column}.jpg" of levels 1..`levels` (l tiles a side up
// to level 5, 2^(l-3) above) of `tile_edge` pixels, and "preview.jpg" (1536 x 256, face i at
// x = 256 i), into `folder`; false when a file cannot be written.
bool WriteColourCubeTiles(const std::string& folder, int levels, int tile_edge);

// The engine's scene creator for these tours: the HTML5 tile set is the colour cube of the
// settings' level count; Flash and SWF scenes are the fake creator's.
class ColourCubeSceneCreator : public CreateSceneImage {
 public:
  ColourCubeSceneCreator(const PublishParam& settings, int tile_edge = 64);
  int CreateFlashScene(const wxString& folder) override;
  int CreateSwfScene(const wxString& folder) override;
  int CreateHtml5Scene(const wxString& folder) override;

 private:
  const PublishParam& settings_;
  int tile_edge_;
  FakeSceneCreator flash_;
};

// Settings of a spherical panorama whose HTML5 tile set has `levels` levels (1..7), published
// as an HTML5 tour `name` into `folder`: viewer 640 x 480 filling the window, initial view
// pan 0, tilt 0 and a vertical field of view of 90 degrees, no auto-rotation.
PublishParam ColourCubeSettings(const PublishWorld& world, const std::string& folder,
                                const std::string& name, int levels = 2);

// Runs the publishing engine on the settings with the colour cube (whatever outputs they ask
// for); "" when it wrote them, else the failure.
std::string PublishColourCube(PublishParam& settings, int tile_edge = 64);

// The HTML5 tour page of the settings: <FilePath>/<FileName>/_html5/<FileName>.html.
std::string Html5Page(const PublishParam& settings);

// Writes a copy of a tour page, named `copy_name` beside it, with `script` run before the
// viewer's scripts (for instance "var VQViewerHooks = {...};"); the copy's path.
std::string WriteHookedPage(const std::string& page, const std::string& copy_name,
                            const std::string& script);

}  // namespace VQ::Test
