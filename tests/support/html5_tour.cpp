/*
 * Publishes a tour of an artificial cube with one flat colour per face and a marker in each face's
 * top left corner, so a screenshot tells which face is in view and which way up. PublishColourCube
 * runs PublishProcess with ColourCubeSceneCreator, which writes the HTML5 tiles itself and passes
 * the Flash and SWF scenes on to a wrapped creator. ColourCubeSettings prepares the settings
 * beforehand; afterwards Html5Page names the published page and WriteHookedPage makes a copy of it
 * with a test script inside.
 */
#include "support/html5_tour.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>

#include "support/temp_dir.h"

namespace VQ::Test {

const Rgb kCubeFaceColours[6] = {{255, 0, 0},   {0, 200, 0},   {0, 0, 255},
                                 {255, 220, 0}, {0, 220, 220}, {220, 0, 220}};
const Rgb kCubeMarkerColour = {255, 255, 255};

namespace {

// Returns the encoded bytes, or an empty string if encoding fails, which the callers test for.
std::string Jpeg(const wxImage& image) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  // The quality option goes on a copy, so the caller's image keeps its own options.
  wxImage copy = image;
  copy.SetOption(wxIMAGE_OPTION_QUALITY, 95);
  wxMemoryOutputStream out;
  if (!copy.SaveFile(out, wxBITMAP_TYPE_JPEG)) return {};
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// Piece (x0, y0)..(x0 + span, y0 + span) of face `face` (in face units, 0..1) as an image of
// `edge` pixels, sampled at pixel centres.
wxImage FacePiece(int face, double x0, double y0, double span, int edge) {
  wxImage image(edge, edge);
  for (int y = 0; y < edge; ++y) {
    for (int x = 0; x < edge; ++x) {
      const Rgb c = CubeColourAt(face, x0 + (x + 0.5) / edge * span, y0 + (y + 0.5) / edge * span);
      image.SetRGB(x, y, static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                   static_cast<unsigned char>(c.b));
    }
  }
  return image;
}

// Levels 1 to 5 have as many tiles per side as their number; after that the count doubles: level 6
// has 1 << 3 = 8, level 7 has 16.
int TilesPerSide(int level) { return level <= 5 ? level : 1 << (level - 3); }

}  // namespace

Rgb CubeColourAt(int face, double fx, double fy) {
  // The far edge is exclusive: a sample exactly at the extent has the face colour.
  if (fx < kCubeMarkerExtent && fy < kCubeMarkerExtent) return kCubeMarkerColour;
  return kCubeFaceColours[face];
}

bool WriteColourCubeTiles(const std::string& folder, int levels, int tile_edge) {
  if (std::system(("mkdir -p '" + folder + "'").c_str()) != 0) return false;
  // Tiles wholly outside the marker are one picture per face: made once.
  std::map<std::tuple<int, bool>, std::string> plain;
  for (int l = 1; l <= levels; ++l) {
    const int n = TilesPerSide(l);
    const double span = 1.0 / n;
    for (int face = 0; face < 6; ++face) {
      for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
          // The marker starts at the face's corner (0, 0), so a tile's near corner tells whether
          // the two overlap, and its far corner whether the tile lies wholly within.
          const bool touches = c * span < kCubeMarkerExtent && r * span < kCubeMarkerExtent;
          const bool inside = (c + 1) * span <= kCubeMarkerExtent &&
                              (r + 1) * span <= kCubeMarkerExtent;
          std::string bytes;
          // Only a tile crossed by the marker's edge shows two colours and needs a picture of its
          // own.
          if (touches && !inside) {
            bytes = Jpeg(FacePiece(face, c * span, r * span, span, tile_edge));
          } else {
            // The first lookup creates an empty string, which stands for a picture not made yet. A
            // failed encoding leaves it empty too, and the check before writing then ends the run.
            std::string& cached = plain[{face, inside}];
            if (cached.empty()) {
              // Flat tiles look the same wherever they are sampled, so one small patch serves all
              // of them: the face's corner for the marker, the middle of the face for the rest.
              cached = Jpeg(inside ? FacePiece(face, 0, 0, span / 4, tile_edge)
                                   : FacePiece(face, 0.5, 0.5, span / 4, tile_edge));
            }
            bytes = cached;
          }
          // The level in the name counts from 0, followed by face, row and column: level 3, face
          // 2, row 1, column 0 is 2_2_1_0.jpg.
          const std::string name = std::to_string(l - 1) + "_" + std::to_string(face) + "_" +
                                   std::to_string(r) + "_" + std::to_string(c) + ".jpg";
          if (bytes.empty() || !WriteFileText(folder + "/" + name, bytes)) return false;
        }
      }
    }
  }
  // A strip of the six faces side by side, 6 * 256 = 1536 pixels wide, in the same face order as
  // the tiles.
  wxImage preview(1536, 256);
  for (int face = 0; face < 6; ++face) {
    preview.Paste(FacePiece(face, 0, 0, 1, 256), 256 * face, 0);
  }
  const std::string bytes = Jpeg(preview);
  return !bytes.empty() && WriteFileText(folder + "/preview.jpg", bytes);
}

ColourCubeSceneCreator::ColourCubeSceneCreator(const PublishParam& settings, int tile_edge)
    : settings_(settings), tile_edge_(tile_edge), flash_(settings, nullptr) {}

int ColourCubeSceneCreator::CreateFlashScene(const wxString& folder) {
  return flash_.CreateFlashScene(folder);
}

int ColourCubeSceneCreator::CreateSwfScene(const wxString& folder) {
  return flash_.CreateSwfScene(folder);
}

int ColourCubeSceneCreator::CreateHtml5Scene(const wxString& folder) {
  const std::string set = folder.utf8_string() + "/" + settings_.Format.FileName.utf8_string();
  // The level count is asked of the settings, so the tiles follow the face size chosen there.
  const int levels = settings_.GetMultiResLevels(settings_.ProjectionKind);
  return WriteColourCubeTiles(set, levels, tile_edge_) ? 0 : -1;
}

PublishParam ColourCubeSettings(const PublishWorld& world, const std::string& folder,
                                const std::string& name, int levels) {
  // Face sides that give 1..7 levels.
  static const int kSide[] = {0, 500, 1000, 1500, 2000, 2800, 4096, 6000};
  if (levels < 1 || levels > 7) throw std::invalid_argument("levels must be 1 to 7");
  // The width is the face side times pi: two levels give 1000 * pi, rounded to 3142. The table's
  // first entry is a filler, so the level is the index itself.
  PublishParam p = world.Settings(static_cast<int>(std::lround(kSide[levels] * M_PI)));
  p.Format.FileName = wxString::FromUTF8(name.c_str());
  p.Format.FilePath = wxString::FromUTF8(folder.c_str());
  p.Format.html5 = true;
  ViewerSettings& g = p.General;
  g.ViewerSizeUseSpecify = false;
  g.ViewerSizeWidth = 640;
  g.ViewerSizeHeight = 480;
  g.ViewParams = {-180, 0, 180, -90, 0, 90, 30, 90, 120};
  g.PlaySpeed = 0;
  g.AutoPlayDirection = 1;
  p.Flash.AutoResume = false;
  return p;
}

// Returns an empty string on success and otherwise the reason; standard exceptions from the run
// are turned into text as well.
std::string PublishColourCube(PublishParam& settings, int tile_edge) {
  const std::string base =
      settings.Format.FilePath.utf8_string() + "/" + settings.Format.FileName.utf8_string();
  // Cleared first, so that files of an earlier run cannot pass for the output of this one.
  if (std::system(("rm -rf '" + base + "'").c_str()) != 0) return "cannot clear " + base;
  ColourCubeSceneCreator creator(settings, tile_edge);
  PublishProcess run(settings, &creator, nullptr);
  try {
    return run.ExcutePublish() == 0 ? std::string() : "the publishing run was cancelled";
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::string Html5Page(const PublishParam& settings) {
  const std::string name = settings.Format.FileName.utf8_string();
  // For the name tour this is tour/_html5/tour.html below the output folder.
  return settings.Format.FilePath.utf8_string() + "/" + name + "/_html5/" + name + ".html";
}

// The copy lies beside the page, so relative addresses in it still work. Its name must differ from
// the page's, or the page itself is overwritten.
std::string WriteHookedPage(const std::string& page, const std::string& copy_name,
                            const std::string& script) {
  std::string text = ReadFileText(page);
  const std::string head = "<head>";
  const std::size_t at = text.find(head);
  if (at == std::string::npos) throw std::runtime_error(page + " has no head");
  // Placed directly after the opening head tag, so the script runs before the scripts that follow
  // in the page and can prepare things for them.
  text.insert(at + head.size(),
              "\n\t<script type=\"text/javascript\">\n" + script + "\n\t</script>");
  // For a page without a slash, rfind gives npos and adding 1 wraps to 0, so the copy goes to the
  // current directory.
  const std::string copy = page.substr(0, page.rfind('/') + 1) + copy_name;
  if (!WriteFileText(copy, text)) throw std::runtime_error("cannot write " + copy);
  return copy;
}

}  // namespace VQ::Test
