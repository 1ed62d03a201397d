// The panel fixture itself: the road of queries and changes from a hosted panel to the fake
// document and view, the scripted prompts, and steps inside a modal loop.
#include "support/panel_fixture.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/panel.h>

namespace {

using VQ::Test::FakeStitchDocument;

SourceImage Photo(const char* name, bool enabled) {
  SourceImage s;
  s.FileName = name;
  s.Enable = enabled;
  s.Orientation = 1;
  s.Rect = ImageRect{0, 0, 400, 300};
  return s;
}

class PanelFixture : public VQ::Test::PanelTest {
 protected:
  // Sends `e` from the panel to itself, as the panels do.
  void Send(wxWindow* panel, wxEvent& e) {
    // The sender is recorded with each change, so it has to be set before the event is sent.
    // ProcessEvent returns after the handlers have run, so a query's answer can be read from the
    // same event object.
    e.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(e);
  }
};

// Index counts all photos from 0 and EnabledIndex only the enabled ones. Enabled photo 1 is
// therefore /p/3.jpg at index 2, because the disabled /p/2.jpg is skipped; asked about directly,
// that one has the enabled index -1. Queries are logged apart from changes.
TEST_F(PanelFixture, QueriesAreAnsweredFromTheModel) {
  doc().model.AppendImage(Photo("/p/1.jpg", true));
  doc().model.AppendImage(Photo("/p/2.jpg", false));
  doc().model.AppendImage(Photo("/p/3.jpg", true));
  auto* panel = Host<wxPanel>();
  vqGetCountEvent count;
  Send(panel, count);
  EXPECT_EQ(count.Count, 3);
  vqGetEnableImageEvent second(1);
  Send(panel, second);
  EXPECT_EQ(second.Image.FileName, "/p/3.jpg");
  EXPECT_EQ(second.Index, 2);
  vqGetImageInfoEvent info("/p/2.jpg");
  Send(panel, info);
  EXPECT_EQ(info.Index, 1);
  EXPECT_EQ(info.EnabledIndex, -1);
  EXPECT_EQ(doc().QueryCount(vqEVT_GET_COUNT), 1u);
  EXPECT_EQ(doc().queries.size(), 3u);
  EXPECT_TRUE(doc().changes.empty());
}

TEST_F(PanelFixture, PanoramaSizesFollowTheStitchDocumentsRules) {
  auto* panel = Host<wxPanel>();
  struct Row {
    int type;
    int width, max_width, max_height;
  };
  // Each ready width is the height of 1024 times the ratio of the row's maximum size: 4096 by 2048
  // gives 2048, 6144 by 1024 gives 6144, and 2048 by 2048 gives 1024.
  const Row rows[] = {{0, 2048, 4096, 2048}, {1, 6144, 6144, 1024}, {2, 2048, 4000, 2000},
                      {3, 1024, 2048, 2048}};
  doc().pano.best_width = 6000;
  doc().pano.best_height = 3000;
  doc().pano.custom_height = 1024;
  for (const Row& r : rows) {
    doc().pano.type = r.type;
    vqGetPanoInfoEvent none;
    Send(panel, none);
    // The maximum size is answered even without a panorama, while the current width stays 0 until
    // ready is set.
    EXPECT_EQ(none.Width, 0) << "no panorama";
    EXPECT_EQ(none.MaxWidth, r.max_width) << r.type;
    EXPECT_EQ(none.MaxHeight, r.max_height) << r.type;
    doc().pano.ready = true;
    vqGetPanoInfoEvent ready;
    Send(panel, ready);
    EXPECT_EQ(ready.Width, r.width) << r.type;
    EXPECT_EQ(ready.Height, 1024);
    // Set back so that the next row starts without a panorama again.
    doc().pano.ready = false;
  }
}

TEST_F(PanelFixture, ChangesAreRecordedWithTheirSenderThenReachTheView) {
  auto* panel = Host<wxPanel>();
  std::vector<std::string> order;
  // Runs when a change reaches the view, so the length of order tells forwarded changes from those
  // that the document merely recorded.
  view().after_change = [&](wxEvent& e) {
    order.push_back(e.GetEventType() == vqEVT_SET_PANO_TYPE ? "view:type" : "view:other");
  };
  vqSetPanoTypeEvent type;
  type.Type = 3;
  type.PlanetUp = 1;
  Send(panel, type);
  EXPECT_EQ(order, std::vector<std::string>{"view:type"});
  ASSERT_EQ(doc().changes.size(), 1u);
  EXPECT_EQ(doc().changes[0].sender, panel);
  ASSERT_NE(doc().changes[0].As<vqSetPanoTypeEvent>(), nullptr);
  EXPECT_EQ(doc().changes[0].As<vqSetPanoTypeEvent>()->PlanetUp, 1);
  EXPECT_EQ(doc().pano.type, 3);
  EXPECT_FALSE(doc().pano.is_minus90);
  EXPECT_TRUE(doc().IsModified());

  // Without a panorama the document keeps a height change to itself.
  vqCustomPanoHeightEvent height;
  height.Kind = 4;
  height.Height = 1234;
  Send(panel, height);
  // The height change is recorded although it has no effect: the view is not told, so order still
  // has one entry, and the custom height stays at 2048.
  EXPECT_EQ(doc().ChangesOf(vqEVT_CUSTOM_PANO_HEIGHT).size(), 1u);
  EXPECT_EQ(order.size(), 1u);
  EXPECT_EQ(doc().pano.custom_height, 2048);
}

TEST_F(PanelFixture, PromptsAnswerFromTheirScripts) {
  velquin::UiPrompts& prompts = velquin::UiPrompts::Get();
  // The global prompts are the fixture's scripted object, so code that calls UiPrompts::Get()
  // meets the scripts without being handed anything.
  EXPECT_EQ(&prompts, &this->prompts());
  this->prompts().message_answers = {wxYES};
  EXPECT_EQ(prompts.ShowMessage(frame(), "Replace?", "T", wxYES_NO), wxYES);
  // The single scripted Yes is used up, so a yes/no question falls back to No and a plain message
  // to OK.
  EXPECT_EQ(prompts.ShowMessage(frame(), "Replace?", "T", wxYES_NO), wxNO);
  EXPECT_EQ(prompts.ShowMessage(frame(), "Note", "T", wxOK), wxOK);
  this->prompts().folder_answers = {"/tmp/out"};
  EXPECT_EQ(prompts.SelectFolder(frame(), "pick directory", "/tmp"), "/tmp/out");
  // With no answer left, the folder prompt returns an empty string, as a cancelled chooser would.
  EXPECT_EQ(prompts.SelectFolder(frame(), "pick directory", "/tmp"), "");
  int type = -1;
  EXPECT_FALSE(prompts.ChooseImageType(frame(), type));
  // Unscripted prompts are recorded too, hence three messages for one scripted answer.
  ASSERT_EQ(this->prompts().Of("message").size(), 3u);
  EXPECT_EQ(this->prompts().Of("folder")[0].caption, "/tmp");
}

TEST_F(PanelFixture, StepsRunInsideTheModalLoop) {
  wxDialog dialog(frame(), wxID_ANY, "modal");
  // The dialog owns the button as its child and deletes it, so the raw pointer needs no cleanup.
  auto* ok = new wxButton(&dialog, wxID_OK, "OK");
  bool was_modal = false;
  VQ::Test::WhenModal<wxDialog> steps([&](wxDialog& d) {
    was_modal = d.IsModal();
    // A button with wxID_OK ends a wxDialog's modal loop by default, so this click is what lets
    // ShowModal return.
    VQ::Test::Click(ok);
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  EXPECT_TRUE(steps.done());
  EXPECT_TRUE(was_modal);
}

TEST_F(PanelFixture, MenuCommandsInTheLanguageRangeAreNoticed) {
  auto* panel = Host<wxPanel>();
  // A command event travels up from the panel through its parents, which is how the fixture can
  // notice a menu id that the panel does not handle.
  wxCommandEvent command(wxEVT_MENU, 6009);
  Send(panel, command);
  EXPECT_EQ(language_commands(), std::vector<int>{6009});
}

}  // namespace
