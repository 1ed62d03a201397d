// The initial-view preview against the tour it sets up: for the same view values the preview
// (its GL canvas) and the HTML5 tour published from the same panorama (tiles made by the
// imported-panorama creator, the tour by the publishing engine, shown in headless Chromium)
// show the same part of the panorama at their centres. The panoramas colour every 10 x 10
// degree cell on its own, so a view turned, mirrored or flipped shows other cells.
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "panoglview/minipanointeractivecanvas.h"
#include "publishdatamodel/process/publish_process.h"
#include "publishdialogs/initialview/initial_parameters_dlg.h"
#include "publishdialogs/model/publishdlg/publish_dialog_rules.h"
#include "support/gui.h"
#include "support/headless_browser.h"
#include "support/html5_tour.h"
#include "support/panoramas.h"
#include "support/publish_run.h"
#include "support/temp_dir.h"
#include "velquin/production/creators/pano_creator_import.h"
#include "velquin/publishjob/scene_image_writer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const wxSize kViewer{320, 240};
// The points compared: this far off the centre each way, up and down (degrees of view).
constexpr double kOffset = 4.0;

// The cells at the four points around the centre of a picture whose vertical field is `vfov`:
// up-left, up-right, down-left, down-right.
using Cells = std::array<std::optional<VQ::Test::Cell>, 4>;

template <class ColourAt>
Cells CellsAroundCentre(int width, int height, double vfov, ColourAt colour_at) {
  const double eye = (height / 2.0) / std::tan(vfov / 2 * kPi / 180);
  const int d = static_cast<int>(std::lround(eye * std::tan(kOffset * kPi / 180)));
  Cells cells;
  int i = 0;
  for (const int dy : {-d, d}) {
    for (const int dx : {-d, d}) {
      cells[i++] = VQ::Test::DecodeCell(colour_at(width / 2 + dx, height / 2 + dy));
    }
  }
  return cells;
}

std::string Text(const Cells& cells) {
  std::string text;
  for (const auto& c : cells) {
    text += c ? "(" + std::to_string(c->a) + ", " + std::to_string(c->e) + ") " : "(none) ";
  }
  return text;
}

struct Case {
  const char* name;
  int kind;  // 1 cylinder, 2 sphere, 3 cube strip
  double hfov;
  double pan, tilt;
  // The panorama's angle from its left edge and the elevation at the centre, when the view
  // should show them (the centre lies on cell edges: the four points show four cells).
  std::optional<std::array<double, 2>> centre;
};

class InitialViewTour : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(VQ::Test::BrowserMissing(), "");
    owner_ = VQ::Test::MakeTestFrame("Publish", wxSize(300, 200));
    ASSERT_TRUE(VQ::Test::ShowAndWait(owner_));
  }
  void TearDown() override {
    VQ::Test::DestroyTestWindow(owner_);
    VQ::Test::PumpPending();
  }

  static wxImage Panorama(const Case& c) {
    switch (c.kind) {
      case 1: return VQ::Test::CylinderPanorama(1200, 400, c.hfov);
      case 3: return VQ::Test::CubeStripPanorama(512);
      default: return VQ::Test::SpherePanorama(2048, 1024);
    }
  }

  // The view values the publish dialog holds for the panorama, with the case's pan and tilt.
  static std::array<double, 9> Values(const Case& c, const wxImage& image) {
    std::vector<double> v = {-180, 0, 180, -90, 0, 90, 30, 75, 120};
    VQ::PublishDialogs::FitLimitsToPanorama(v, c.kind, image.GetWidth(), image.GetHeight(),
                                            static_cast<int>(c.hfov));
    v[1] = c.pan;
    v[4] = c.tilt;
    std::array<double, 9> values{};
    for (int i = 0; i < 9; ++i) values[i] = v[i];
    return values;
  }

  Cells Preview(const Case& c, const wxImage& image, const std::array<double, 9>& values) {
    auto* preview = new InitialParametersDlg;
    VQ::Test::WindowPtr<InitialParametersDlg> keep(preview);
    preview->SetViewerSize(kViewer);
    EXPECT_TRUE(preview->Create(owner_, "Set Viewer Parameters"));
    EXPECT_TRUE(VQ::Test::ShowAndWait(preview));
    auto* canvas = preview->GetCanvas();
    EXPECT_TRUE(VQ::Test::PumpUntil(
        [&] { return canvas->GetClientSize() == kViewer && canvas->MakeCurrent(); }));
    preview->SetPanorama(image, c.kind, wxRect(image.GetSize()), c.hfov, values);
    EXPECT_TRUE(VQ::Test::PumpUntil([&] { return canvas->TexturesReady(); }));
    const wxImage shot = VQ::Test::SnapshotWindow(canvas);
    EXPECT_EQ(shot.GetSize(), kViewer);
    if (shot.GetSize() != kViewer) return {};
    preview->Hide();
    return CellsAroundCentre(shot.GetWidth(), shot.GetHeight(), values[7], [&](int x, int y) {
      return wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
    });
  }

  // Publishes the panorama as an HTML5 tour with the values, its scene tiles made as the
  // publish job makes those of an imported panorama.
  Cells Tour(const Case& c, const wxImage& image, const std::array<double, 9>& values) {
    const std::string raw = world_.file(std::string(c.name) + ".raw");
    EXPECT_TRUE(VQ::Test::WriteFileText(
        raw, std::string(reinterpret_cast<const char*>(image.GetData()),
                         static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * 3)));
    const int w = image.GetWidth(), h = image.GetHeight();
    const int type = c.kind == 1 ? 2 : c.kind == 3 ? 1 : 0;
    velquin::PanoCreatorImportImp creator(wxString::FromUTF8(raw), 8, w, h, type,
                                          static_cast<int>(c.hfov), {});
    velquin::PanoOutputSpec spec;
    spec.type = type;
    spec.width = spec.cropWidth = w;
    spec.height = spec.cropHeight = h;

    PublishParam p = world_.Settings(w);
    p.ProjectionKind = c.kind;
    p.PanoWidth = w;
    p.PanoHeight = h;
    p.CroppedHfov = static_cast<int>(c.hfov);
    p.Format.FileName = c.name;
    p.Format.html5 = true;
    p.General.ViewerSizeUseSpecify = false;
    p.General.ViewerSizeWidth = kViewer.x;
    p.General.ViewerSizeHeight = kViewer.y;
    p.General.ViewParams.assign(values.begin(), values.end());
    p.General.PlaySpeed = 0;
    p.General.JpegCompressionValue = 95;
    p.Flash.AutoResume = false;
    const std::string work = world_.file(std::string(c.name) + "-work");
    EXPECT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(work)));
    velquin::CreateSceneImageImp scenes(&p, &creator, spec, wxString::FromUTF8(work), 300.0f,
                                        velquin::JobLogos());
    PublishProcess run(p, &scenes, nullptr);
    EXPECT_EQ(run.ExcutePublish(), 0);

    VQ::Test::BrowserOptions o;
    o.width = kViewer.x;
    o.height = kViewer.y;
    const VQ::Test::BrowserRun shot = VQ::Test::Screenshot(
        VQ::Test::Html5Page(p), world_.file(std::string(c.name) + ".png"), o);
    EXPECT_TRUE(shot.ok) << shot.error;
    const VQ::Test::Picture picture = VQ::Test::Picture::Load(shot.png);
    EXPECT_TRUE(picture.ok()) << shot.png;
    if (!picture.ok()) return {};
    return CellsAroundCentre(picture.width(), picture.height(), values[7], [&](int x, int y) {
      const VQ::Test::Rgb rgb = picture.at(x, y);
      return wxColour(static_cast<unsigned char>(rgb.r), static_cast<unsigned char>(rgb.g),
                      static_cast<unsigned char>(rgb.b));
    });
  }

  VQ::Test::PublishWorld world_;
  wxFrame* owner_ = nullptr;
};

TEST_F(InitialViewTour, ThePreviewAndThePublishedTourShowTheSamePartOfThePanorama) {
  const Case cases[] = {
      // Pan 0 is the panorama's middle, for a sphere as for a 120-degree cylinder, whose
      // picture the tour shows at the dialog's default view.
      {"sphere", 2, 360, 0, 0, std::array<double, 2>{180, 0}},
      {"sphere-pan60", 2, 360, 60, 0, std::array<double, 2>{240, 0}},
      {"sphere-tilt30", 2, 360, 0, 30, std::nullopt},
      {"cylinder120", 1, 120, 0, 0, std::array<double, 2>{60, 0}},
      {"cylinder120-pan40", 1, 120, 40, 0, std::array<double, 2>{100, 0}},
      {"cube", 3, 360, 0, 0, std::nullopt},
      {"cube-pan90-tilt30", 3, 360, 90, 30, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxImage image = Panorama(c);
    const std::array<double, 9> values = Values(c, image);
    const Cells preview = Preview(c, image, values);
    const Cells tour = Tour(c, image, values);
    EXPECT_EQ(Text(preview).find("none"), std::string::npos) << Text(preview);
    EXPECT_EQ(Text(tour), Text(preview)) << "the tour against the preview";
    if (c.centre) {
      const auto [a, e] = *c.centre;
      const Cells want = {VQ::Test::CellOf({a - kOffset, e + kOffset}),
                          VQ::Test::CellOf({a + kOffset, e + kOffset}),
                          VQ::Test::CellOf({a - kOffset, e - kOffset}),
                          VQ::Test::CellOf({a + kOffset, e - kOffset})};
      EXPECT_EQ(Text(tour), Text(want)) << "the tour against the panorama";
    }
  }
}

}  // namespace
