// The crop and mask view in the fake document's frame: the strip and the photo shown, Page
// Up and Down, the context menu, zoom notices, the circle dragged (with the crop circle panel
// beside it, as the stitch view couples them), painting, and the mask commands with their
// retry loops (names, sizes, refused files, a failed write), read back with ImageMagick.
#include "velquin/photoedit/crop_panel.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <sstream>

#include "datamodel/image_mutex.h"
#include "datamodel/image_pool.h"
#include "support/child_process.h"
#include "tests/velquin/photoedit/photo_fixtures.h"
#include "velquin/app/velquin_app.h"
#include "velquin/photoedit/crop_circle_panel.h"
#include "velquin/photoedit/image_descript_imp.h"
#include "velquin/photoedit/photo_edit_ids.h"
#include "vqwidgets/imageview/image_ctrl.h"
#include "vqwidgets/navigator/navigator_ctrl.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::Find;
using VQ::Test::PumpUntil;
using VQ::Test::SendMouse;

// What ImageMagick's identify reads from a picture: "FORMAT WIDTH HEIGHT ALPHA".
std::string Identify(const std::string& path) {
  const VQ::Test::ChildResult r =
      VQ::Test::RunChild({VQ_IDENTIFY, "-format", "%m %w %h %A", path}, {}, 60000);
  EXPECT_TRUE(r.exited && r.code == 0) << r.err;
  return r.out;
}

// The pool's mask file of the photo ("" without one).
std::string MaskFileOf(const std::string& path) {
  ScopedImageLock lock;
  const ImagePoolItem* item = ImagePool::Instance()->FindItem(path);
  return item ? item->GetMaskFile() : std::string();
}

class CropView : public PhotoEditTest::PhotoPanelTest {
 protected:
  void SetUp() override {
    PhotoPanelTest::SetUp();
    frame()->Bind(vqEVT_CROP_IMAGE_SELECTED, &CropView::OnSelected, this);
  }
  void TearDown() override {
    frame()->Unbind(vqEVT_CROP_IMAGE_SELECTED, &CropView::OnSelected, this);
    PhotoPanelTest::TearDown();
  }
  // Three photos shown 400 x 300 of lens `lens_type` with the circle (200, 150) r 100, the
  // second disabled.
  void AddThree(int lens_type) {
    for (const char* name : {"a.png", "b.png", "c.png"}) {
      PhotoEditTest::WritePattern(photos.file(name), 400, 300);
    }
    AddPhoto(photos.file("a.png"), 1, lens_type);
    AddPhoto(photos.file("b.png"), 1, lens_type, false);
    AddPhoto(photos.file("c.png"), 1, lens_type);
    for (int32_t i = 0; i < 3; ++i) doc().model.SetCenterRadius(i, 200, 150, 100);
  }
  CropPanel* Open(int current = 0) {
    crop_ = Host<CropPanel>();
    ActAsStitchView(nullptr, crop_);
    crop_->SetCurrentIndex(current);
    crop_->RefreshImageList(true);
    VQ::Test::PumpPending();
    return crop_;
  }
  W::vqImageCtrl* Image() { return crop_->GetImageCtrl(); }
  W::vqNavigatorCtrl* Strip() { return crop_->GetNavigator(); }
  // The file name of the photo the image view shows ("" for none).
  std::string Shown() {
    const auto* agent = dynamic_cast<const velquin::vqImageDescriptImp*>(Image()->GetImageAgent());
    return agent && agent->IsOk() ? agent->record().FileName : std::string();
  }
  void Key(int code) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.SetEventObject(Image());
    Image()->GetEventHandler()->ProcessEvent(key);
  }
  std::vector<wxString> Messages() {
    std::vector<wxString> texts;
    for (const auto& m : prompts().Of("message")) {
      EXPECT_EQ(m.caption, VelquinApp::GetAppTitle());
      EXPECT_EQ(m.parent, nullptr);
      texts.push_back(m.text);
    }
    return texts;
  }
  std::size_t MaskChanges() {
    std::size_t n = 0;
    for (const auto& c : doc().ChangesOf(vqEVT_MASK_CHANGED)) n += c.sender == crop_;
    return n;
  }
  // Paints one stroke of the show brush across the middle of the shown photo.
  void PaintStroke() {
    crop_->SetDragMode(2);
    crop_->SetBrush(10, 2);
    const W::ViewGeometry g = Image()->model().Geometry();
    const W::ViewPoint a = g.ImageToClient(50, 50), b = g.ImageToClient(150, 60);
    SendMouse(Image(), wxEVT_LEFT_DOWN, wxPoint(int(a.x), int(a.y)), true);
    SendMouse(Image(), wxEVT_MOTION, wxPoint(int(b.x), int(a.y)), true);
    SendMouse(Image(), wxEVT_MOTION, wxPoint(int(b.x), int(b.y)), true);
    SendMouse(Image(), wxEVT_LEFT_UP, wxPoint(int(b.x), int(b.y)));
  }
  void OnSelected(wxCommandEvent& event) {
    EXPECT_EQ(event.GetEventObject(), crop_);
    selected_.push_back(event.GetInt());
  }

  CropPanel* crop_ = nullptr;
  std::vector<int> selected_;
};

TEST_F(CropView, TheStripHoldsTheEnabledPhotosAndTheCurrentOneIsShownFitted) {
  AddThree(0);
  Open(1);
  EXPECT_EQ(Strip()->GetImages().size(), 2u);
  EXPECT_EQ(crop_->GetCurrentIndex(), 1);
  EXPECT_EQ(Shown(), photos.file("c.png")) << "enabled photo 1 is the project's third";
  EXPECT_TRUE(Image()->IsFitMode());
  EXPECT_TRUE(Image()->IsCircleShown());
  EXPECT_DOUBLE_EQ(Image()->GetCircle().radius, 100);
  EXPECT_TRUE(selected_.empty()) << "the list announces nothing";
  EXPECT_TRUE(doc().changes.empty());
}

TEST_F(CropView, OtherLensTypesHideTheCircle) {
  AddThree(3);
  Open();
  EXPECT_EQ(Shown(), photos.file("a.png"));
  EXPECT_FALSE(Image()->IsCircleShown());
}

TEST_F(CropView, ACurrentIndexBeyondTheStripKeepsThePhotoShown) {
  AddThree(0);
  Open(0);
  crop_->SetCurrentIndex(5);
  crop_->RefreshImageList(true);
  EXPECT_EQ(Strip()->GetImages().size(), 2u);
  EXPECT_EQ(Shown(), photos.file("a.png"));
  // Leaving the workspace empties the strip; the photo stays for the next visit.
  crop_->RefreshImageList(false);
  EXPECT_TRUE(Strip()->GetImages().empty());
  EXPECT_EQ(crop_->GetCurrentIndex(), -1);
  EXPECT_EQ(Shown(), photos.file("a.png"));
  EXPECT_TRUE(Image()->IsFitMode());
}

// Page Down asks the strip to slide; the view announces the selection of that moment, and
// the new photo when the slide has ended. On the last photo nothing moves and the photo is
// announced again.
TEST_F(CropView, PageDownAndUpStepThroughTheEnabledPhotos) {
  AddThree(0);
  Open(0);
  view().events.clear();
  Key(WXK_PAGEDOWN);
  ASSERT_TRUE(PumpUntil([&] { return crop_->GetCurrentIndex() == 1 && selected_.size() == 2; }));
  EXPECT_EQ(selected_, (std::vector<int>{0, 1}));
  EXPECT_EQ(Shown(), photos.file("c.png"));
  EXPECT_EQ(view().EventsOf(vqEVT_CURRENT_CENTER_RADIUS).size(), 1u)
      << "the crop circle panel is refreshed for the new photo";

  Key(WXK_PAGEDOWN);
  ASSERT_TRUE(PumpUntil([&] { return selected_.size() == 3; }));
  EXPECT_EQ(selected_.back(), 1);
  EXPECT_FALSE(Strip()->IsMoving());
  EXPECT_EQ(crop_->GetCurrentIndex(), 1);

  Key(WXK_PAGEUP);
  ASSERT_TRUE(PumpUntil([&] { return crop_->GetCurrentIndex() == 0 && selected_.size() == 5; }));
  EXPECT_EQ(selected_, (std::vector<int>{0, 1, 1, 1, 0}));
  EXPECT_EQ(Shown(), photos.file("a.png"));
}

TEST_F(CropView, TheMenuCommandsStepLikeThePageKeys) {
  AddThree(0);
  Open(0);
  auto command = [&](int id) {
    wxCommandEvent menu(wxEVT_MENU, id);
    menu.SetEventObject(crop_);
    crop_->GetEventHandler()->ProcessEvent(menu);
  };
  command(velquin::CropViewIds::kNextImage);
  ASSERT_TRUE(PumpUntil([&] { return crop_->GetCurrentIndex() == 1 && selected_.size() == 2; }));
  command(velquin::CropViewIds::kPreviousImage);
  ASSERT_TRUE(PumpUntil([&] { return crop_->GetCurrentIndex() == 0 && selected_.size() == 4; }));
  EXPECT_EQ(selected_, (std::vector<int>{0, 1, 1, 0}));
}

TEST_F(CropView, AContextMenuRequestIsConsumed) {
  AddThree(0);
  Open();
  int reached = 0;
  auto count = [&reached](wxContextMenuEvent& e) {
    ++reached;
    e.Skip();
  };
  frame()->Bind(wxEVT_CONTEXT_MENU, count);
  wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, Image()->GetId(), wxPoint(10, 10));
  menu.SetEventObject(Image());
  Image()->GetEventHandler()->ProcessEvent(menu);
  frame()->Unbind(wxEVT_CONTEXT_MENU, count);
  EXPECT_EQ(reached, 0);
}

TEST_F(CropView, ZoomChangesArePassedOnInWholePercent) {
  AddThree(0);
  Open();
  view().events.clear();
  crop_->SetZoomPercent(37);
  int percent = 0;
  EXPECT_FALSE(crop_->GetZoomPercent(percent));
  EXPECT_EQ(percent, 37);
  crop_->ZoomToFit();
  EXPECT_TRUE(crop_->GetZoomPercent(percent));
  ASSERT_TRUE(PumpUntil([&] { return view().EventsOf(vqEVT_CROP_PANEL_ZOOM).size() == 2; }));
  const auto zooms = view().EventsOf(vqEVT_CROP_PANEL_ZOOM);
  EXPECT_EQ(zooms[0].As<vqCropPanelZoomEvent>()->Zoom, 37);
  EXPECT_EQ(zooms[1].As<vqCropPanelZoomEvent>()->Zoom, -1);
  EXPECT_EQ(zooms[0].sender, crop_);
}

// Dragging the circle's edge previews every step into the crop circle panel's fields; the end
// of the drag commits the truncated circle, centre as "Apply Center To All" says.
TEST_F(CropView, ADraggedCirclePreviewsThenCommitsOnceTruncated) {
  AddThree(0);
  auto* circle = Host<CropCirclePanel>();
  Open(1);
  ActAsStitchView(circle, crop_);
  circle->RefreshFromDocument();
  VQ::Test::SetCheck(Find<wxCheckBox>(circle, velquin::CropCircleIds::kApplyToAll), false);
  crop_->SetDragMode(1);
  doc().ClearRecords();
  const W::ViewGeometry g = Image()->model().Geometry();
  const W::ViewPoint east = g.ImageToClient(300, 150);
  const wxPoint from(int(east.x + 0.5), int(east.y + 0.5));
  ASSERT_EQ(Image()->HitTest(from), W::kHitCircleEastWest)
      << "circle " << Image()->GetCircle().cx << "," << Image()->GetCircle().cy << " r"
      << Image()->GetCircle().radius << " zoom " << g.zoom << " client " << g.client_width << "x"
      << g.client_height << " at " << from.x << "," << from.y;
  SendMouse(Image(), wxEVT_LEFT_DOWN, from, true);
  SendMouse(Image(), wxEVT_MOTION, from + wxPoint(5, 0), true);
  SendMouse(Image(), wxEVT_MOTION, from + wxPoint(13, 0), true);
  SendMouse(Image(), wxEVT_LEFT_UP, from + wxPoint(13, 0));
  ASSERT_TRUE(PumpUntil([&] { return doc().ChangesOf(vqEVT_MOD_CENTER_RADIUS).size() == 3; }));
  const auto sent = doc().ChangesOf(vqEVT_MOD_CENTER_RADIUS);
  const double final_radius = Image()->GetCircle().radius;
  ASSERT_GT(final_radius, 105);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const auto* e = sent[i].As<vqModCenterRadiusEvent>();
    EXPECT_EQ(sent[i].sender, crop_);
    EXPECT_EQ(e->Changed, i == 2) << i;
    EXPECT_FALSE(e->ApplyToAll);
    EXPECT_EQ(e->EnabledIndex, 1);
    EXPECT_EQ(e->Center_X, 200);
    EXPECT_EQ(e->Center_Y, 150);
  }
  EXPECT_EQ(sent[2].As<vqModCenterRadiusEvent>()->Radius, static_cast<int>(final_radius));
  EXPECT_EQ(Stored(photos.file("c.png")).Info.Radius, static_cast<int>(final_radius));
  EXPECT_EQ(Stored(photos.file("a.png")).Info.Radius, static_cast<int>(final_radius))
      << "the radius goes to every photo";
  EXPECT_EQ(Find<wxTextCtrl>(circle, velquin::CropCircleIds::kRadius)->GetValue(),
            wxString::Format("%d", static_cast<int>(final_radius)));
}

TEST_F(CropView, APaintedStrokeMarksTheProjectModified) {
  AddThree(3);
  Open();
  doc().Modify(false);
  PaintStroke();
  ASSERT_TRUE(PumpUntil([&] { return MaskChanges() == 1; }));
  EXPECT_TRUE(doc().IsModified());
  EXPECT_TRUE(doc().model.GetImage(photos.file("a.png")).HasMask());
}

TEST_F(CropView, ExportWithoutAMaskSaysSoAndAsksForNoName) {
  AddThree(3);
  Open();
  crop_->ExportMask();
  EXPECT_EQ(Messages(), (std::vector<wxString>{"There is no valid mask image"}));
  EXPECT_TRUE(prompts().Of("save file").empty());
}

// Only a ".png" name in any case is taken: another extension is dropped from the proposed
// name, a name without one is proposed again as it was. A write that fails is told and the
// name proposed again.
TEST_F(CropView, ExportTakesOnlyPngNamesAndTellsAFailedWrite) {
  AddThree(3);
  Open();
  PaintStroke();
  ASSERT_TRUE(PumpUntil([&] { return MaskChanges() == 1; }));
  const std::string missing_folder = photos.file("no/such/folder/mask.png");
  const std::string out = photos.file("out.PNG");
  prompts().save_answers = {photos.file("m.JPG"), photos.file("plain"), missing_folder, out};
  crop_->ExportMask();
  const auto asked = prompts().Of("save file");
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].text, "Export mask image");
  EXPECT_EQ(asked[0].caption, "mask.png");
  EXPECT_EQ(asked[0].filter, "mask file (*.png)|*.png");
  EXPECT_EQ(asked[1].caption, photos.file("m"));
  EXPECT_EQ(asked[2].caption, photos.file("plain"));
  EXPECT_EQ(asked[3].caption, missing_folder);
  const std::vector<wxString> messages = Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "PNG image type only!");
  EXPECT_EQ(messages[1], "PNG image type only!");
  EXPECT_TRUE(messages[2].Contains(missing_folder)) << messages[2];
  EXPECT_EQ(prompts().asked.back().kind, "save file") << "nothing after the written file";
  EXPECT_EQ(Identify(out), "PNG 400 300 True");
  EXPECT_EQ(MaskChanges(), 1u) << "an export changes nothing";
}

// A photo stored 40 x 30 and turned by a quarter takes masks of its shown size, 30 x 40;
// other sizes, files without alpha and unreadable files are refused and asked again, and
// nothing is written until one fits.
TEST_F(CropView, ImportTakesAPngWithAlphaOfTheShownSizeOnly) {
  PhotoEditTest::WritePattern(photos.file("turned.png"), 40, 30);
  AddPhoto(photos.file("turned.png"), 6, 3);
  Open();
  ASSERT_EQ(Image()->GetImageAgent()->GetSize(), wxSize(30, 40));
  const std::string stored_size = photos.file("stored.png");
  PhotoEditTest::WriteMaskPng(stored_size, 40, 30, *wxWHITE, 126);
  const std::string opaque = photos.file("opaque.png");
  PhotoEditTest::WriteMaskPng(opaque, 30, 40, *wxWHITE, -1);
  const std::string garbage = photos.file("garbage.png");
  ASSERT_TRUE(VQ::Test::WriteFileText(garbage, "not a picture at all"));
  // Left half hidden (white), right half untouched.
  wxImage fits(30, 40, true);
  fits.InitAlpha();
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 30; ++x) {
      fits.SetRGB(x, y, x < 15 ? 255 : 0, x < 15 ? 255 : 0, x < 15 ? 255 : 0);
      fits.SetAlpha(x, y, x < 15 ? 126 : 0);
    }
  }
  const std::string fitting = photos.file("fits.png");
  ASSERT_TRUE(fits.SaveFile(fitting, wxBITMAP_TYPE_PNG));
  prompts().file_answers = {stored_size, opaque, garbage, fitting};
  crop_->ImportMask();
  const auto asked = prompts().Of("file");
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].text, "Import Mask Image");
  EXPECT_EQ(asked[0].filter, "mask image (*.png)|*.png");
  const std::vector<wxString> messages = Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "The Size Of Mask Image Doesnt Fit!");
  EXPECT_EQ(messages[1], "The mask image has no alpha channel!");
  EXPECT_TRUE(messages[2].StartsWith("The mask image cannot be read")) << messages[2];
  EXPECT_EQ(MaskChanges(), 1u) << "a new mask marks the project modified";

  const wxImage mask = Image()->GetImageAgent()->GetMask();
  ASSERT_EQ(mask.GetSize(), wxSize(30, 40));
  EXPECT_EQ(mask.GetAlpha(3, 20), 126);
  EXPECT_EQ(VQ::Test::PixelAt(mask, 3, 20), *wxWHITE);
  EXPECT_EQ(mask.GetAlpha(25, 20), 0);

  // Read back through an export, in the shown orientation.
  const std::string out = photos.file("back.png");
  prompts().save_answers = {out};
  crop_->ExportMask();
  EXPECT_EQ(Identify(out), "PNG 30 40 True");
  wxImage back;
  ASSERT_TRUE(back.LoadFile(out, wxBITMAP_TYPE_PNG));
  EXPECT_EQ(back.GetAlpha(3, 20), 126);
  EXPECT_EQ(back.GetAlpha(25, 20), 0);
}

TEST_F(CropView, ARefusedImportWritesNothing) {
  PhotoEditTest::WritePattern(photos.file("turned.png"), 40, 30);
  AddPhoto(photos.file("turned.png"), 6, 3);
  Open();
  const std::string wrong = photos.file("wrong.png");
  PhotoEditTest::WriteMaskPng(wrong, 40, 30, *wxWHITE, 126);
  prompts().file_answers = {wrong};  // then the chooser is cancelled
  crop_->ImportMask();
  EXPECT_EQ(prompts().Of("file").size(), 2u);
  EXPECT_FALSE(doc().model.GetImage(photos.file("turned.png")).HasMask());
  EXPECT_EQ(MaskChanges(), 0u);
}

// "Unmask" from the crop circle panel reaches the view through the stitch view: the mask
// file goes and the project is marked modified; without a mask nothing is sent.
TEST_F(CropView, UnmaskDeletesTheMaskFileAndTellsTheDocument) {
  AddThree(3);
  auto* circle = Host<CropCirclePanel>();
  Open();
  ActAsStitchView(circle, crop_);
  const SourceImage first = doc().model.GetImage(photos.file("a.png"));
  VQ::Test::Click(Find<wxWindow>(circle, velquin::CropCircleIds::kUnmask));
  EXPECT_EQ(MaskChanges(), 0u) << "no mask to clear";
  PaintStroke();
  ASSERT_TRUE(PumpUntil([&] { return MaskChanges() == 1; }));
  ASSERT_TRUE(first.HasMask());
  const std::string mask_file = MaskFileOf(first.FileName);
  ASSERT_TRUE(std::filesystem::exists(mask_file));
  doc().Modify(false);
  VQ::Test::Click(Find<wxWindow>(circle, velquin::CropCircleIds::kUnmask));
  EXPECT_FALSE(first.HasMask());
  EXPECT_FALSE(std::filesystem::exists(mask_file));
  EXPECT_EQ(MaskChanges(), 2u);
  EXPECT_TRUE(doc().IsModified());
  const wxImage mask = Image()->GetImageAgent()->GetMask();
  EXPECT_EQ(mask.GetAlpha(100, 50), 0) << "the view reads the cleared mask";
}

}  // namespace
