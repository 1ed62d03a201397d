// The query and change route through the real document framework: a panel of a document
// parent frame sends the events to itself; the frame hands them to the document manager, the
// active view offers them to its document first. A change runs the document's handler and
// then the view's, a query ends at the document, and without a stitch project nobody answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/init.h>
#include <wx/panel.h>

#include "datamodel/data_model.h"
#include "support/run_folder.h"
#include "velquin/events/vq_events.h"

namespace {

// Document and view handlers append tags to this one list, so its order shows which of them ran
// and in what sequence. A test opens a project through its template, which creates document and
// view from their class information, and activates the view so that the manager has a target. It
// then sends an event from the panel and compares the list with the expected tags, and the event's
// fields with what the document filled in. The list outlives a single test, so the fixture empties
// it before each one.
std::vector<std::string> g_calls;

SourceImage Photo(const char* name, bool enabled) {
  SourceImage s;
  s.FileName = name;
  s.Enable = enabled;
  s.Orientation = 1;
  s.Rect = ImageRect{0, 0, 400, 300};
  return s;
}

// A stitch document that answers from its data model like the real one.
class RoutingStitchDoc : public wxDocument {
 public:
  // The disabled photo sits in the middle so that the two numberings differ: enabled index 0 is
  // image 0, but enabled index 1 is image 2.
  RoutingStitchDoc() {
    model.AppendImage(Photo("/p/1.jpg", true));
    model.AppendImage(Photo("/p/2.jpg", false));
    model.AppendImage(Photo("/p/3.jpg", true));
  }
  DataModel model;

 private:
  // Returning without Skip() marks the event as handled, which ends the search before the view's
  // own count handler.
  void OnGetCount(vqGetCountEvent& e) {
    g_calls.push_back("doc:count");
    e.Count = static_cast<int32_t>(model.GetImageCount());
  }
  void OnGetEnableCount(vqGetEnableCountEvent& e) { e.Count = model.GetEnabledCount(); }
  // The image is found by its place among the enabled ones, then its index among all images by its
  // file name. Past the end the image has an empty name, and the lookup of that name gives -1.
  void OnGetEnableImage(vqGetEnableImageEvent& e) {
    e.Image = model.GetEnabledImage(e.EnabledIndex);
    e.Index = model.FindImage(e.Image.FileName);
  }
  void OnGetImageInfo(vqGetImageInfoEvent& e) {
    const std::string name = e.FileName.utf8_string();
    e.Image = model.GetImage(name);
    e.Index = model.FindImage(name);
    e.EnabledIndex = model.FindEnabledImage(name);
  }
  // Modify(true) leaves the document marked as changed, which the test checks and TearDown has to
  // undo before closing.
  void OnEnableImage(vqEnableImageEvent& e) {
    g_calls.push_back("doc:enable");
    model.EnableImages(e.Indices, e.Enable);
    Modify(true);
    // Without Skip() the event would count as handled here and the view would not hear of the
    // change.
    e.Skip();
  }
  void OnImageLoaded(vqImageLoadedEvent& e) {
    g_calls.push_back("doc:loaded");
    e.Skip();
  }

  // The template creates the document through this class information, so the class needs a
  // constructor without arguments.
  wxDECLARE_DYNAMIC_CLASS(RoutingStitchDoc);
  wxDECLARE_EVENT_TABLE();
};

class RoutingStitchView : public wxView {
 public:
  // wxView leaves OnDraw pure virtual, so without this empty override the class could not be
  // instantiated.
  void OnDraw(wxDC*) override {}

 private:
  // Makes a wrongly routed query visible: if the document let the event pass, "view:count" would
  // appear in the list.
  void OnGetCount(vqGetCountEvent&) { g_calls.push_back("view:count"); }
  void OnEnableImage(vqEnableImageEvent&) { g_calls.push_back("view:enable"); }
  void OnImageLoaded(vqImageLoadedEvent&) { g_calls.push_back("view:loaded"); }

  wxDECLARE_DYNAMIC_CLASS(RoutingStitchView);
  wxDECLARE_EVENT_TABLE();
};

// A panorama project answers none of the stitch queries.
class RoutingPanoDoc : public wxDocument {
  wxDECLARE_DYNAMIC_CLASS(RoutingPanoDoc);
};

class RoutingPanoView : public wxView {
 public:
  void OnDraw(wxDC*) override {}
  wxDECLARE_DYNAMIC_CLASS(RoutingPanoView);
};

wxIMPLEMENT_DYNAMIC_CLASS(RoutingStitchDoc, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(RoutingStitchView, wxView);
wxIMPLEMENT_DYNAMIC_CLASS(RoutingPanoDoc, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(RoutingPanoView, wxView);

// Naming wxDocument as the base keeps its own handlers reachable for events that are not listed
// here.
wxBEGIN_EVENT_TABLE(RoutingStitchDoc, wxDocument)
  EVT_VQ_EVENT(vqEVT_GET_COUNT, vqGetCountEvent, RoutingStitchDoc::OnGetCount)
  EVT_VQ_EVENT(vqEVT_GET_ENABLE_COUNT, vqGetEnableCountEvent, RoutingStitchDoc::OnGetEnableCount)
  EVT_VQ_EVENT(vqEVT_GET_ENABLE_IMAGE, vqGetEnableImageEvent, RoutingStitchDoc::OnGetEnableImage)
  EVT_VQ_EVENT(vqEVT_GET_IMAGE_INFO, vqGetImageInfoEvent, RoutingStitchDoc::OnGetImageInfo)
  EVT_VQ_EVENT(vqEVT_ENABLE_IMAGE, vqEnableImageEvent, RoutingStitchDoc::OnEnableImage)
  EVT_VQ_EVENT(vqEVT_IMAGE_LOADED, vqImageLoadedEvent, RoutingStitchDoc::OnImageLoaded)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(RoutingStitchView, wxView)
  EVT_VQ_EVENT(vqEVT_GET_COUNT, vqGetCountEvent, RoutingStitchView::OnGetCount)
  EVT_VQ_EVENT(vqEVT_ENABLE_IMAGE, vqEnableImageEvent, RoutingStitchView::OnEnableImage)
  EVT_VQ_EVENT(vqEVT_IMAGE_LOADED, vqImageLoadedEvent, RoutingStitchView::OnImageLoaded)
wxEND_EVENT_TABLE()

class Routing : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    // The manager comes first because the templates register with it and the frame is built on it.
    // It also deletes its templates, so the fixture does not.
    manager = new wxDocManager;
    stitch = new wxDocTemplate(manager, "Stitch project", "*.vq", "", "vq", "Stitch", "StitchView",
                               CLASSINFO(RoutingStitchDoc), CLASSINFO(RoutingStitchView));
    pano = new wxDocTemplate(manager, "Panorama project", "*.vqp", "", "vqp", "Pano", "PanoView",
                             CLASSINFO(RoutingPanoDoc), CLASSINFO(RoutingPanoView));
    frame = new wxDocParentFrame(manager, nullptr, wxID_ANY, "routing");
    panel = new wxPanel(frame);
    frame->Show();
  }
  void TearDown() override {
    // A modified document would ask whether to save it.
    for (wxDocument* doc : manager->GetDocumentsVector()) doc->Modify(false);
    // Documents and their views go first, while frame and manager still exist.
    manager->CloseDocuments(true);
    frame->Destroy();
    // Destroy() only schedules the frame for deletion. Processing pending events carries that out,
    // so the frame is gone before the manager it refers to is deleted.
    wxTheApp->ProcessPendingEvents();
    delete manager;
  }
  wxDocument* Open(wxDocTemplate* kind) {
    wxDocument* doc = kind->CreateDocument(wxEmptyString, wxDOC_NEW);
    doc->OnNewDocument();
    // Activation makes this the manager's current view; without it a sent event would find no
    // document.
    doc->GetFirstView()->Activate(true);
    return doc;
  }
  // Sends `e` from the panel to itself, as the panels do.
  void Send(wxEvent& e) {
    e.SetEventObject(panel);
    // ProcessEvent runs the handlers before it returns, so a test can read the answer from its
    // event at once.
    panel->GetEventHandler()->ProcessEvent(e);
  }

  wxDocManager* manager = nullptr;
  wxDocTemplate* stitch = nullptr;
  wxDocTemplate* pano = nullptr;
  wxDocParentFrame* frame = nullptr;
  wxPanel* panel = nullptr;
};

TEST_F(Routing, AChangeRunsTheDocumentThenTheView) {
  auto* doc = static_cast<RoutingStitchDoc*>(Open(stitch));
  vqEnableImageEvent e;
  // Index 1 is the one disabled photo, so enabling it raises the enabled count from 2 to 3.
  e.Indices = {1};
  e.Enable = true;
  Send(e);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"doc:enable", "view:enable"}));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->model.GetEnabledCount(), 3);
}

TEST_F(Routing, AQueryEndsAtTheDocument) {
  Open(stitch);
  vqGetCountEvent e;
  // A count cannot be negative, so -5 shows whether a handler wrote to the event.
  e.Count = -5;
  Send(e);
  EXPECT_EQ(e.Count, 3);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"doc:count"}));
}

TEST_F(Routing, APanoramaProjectLeavesTheQueryAsSent) {
  Open(pano);
  vqGetCountEvent e;
  e.Count = -5;
  Send(e);
  EXPECT_EQ(e.Count, -5);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(Routing, NoDocumentLeavesTheQueryAsSent) {
  vqGetImageInfoEvent e("/p/1.jpg");
  Send(e);
  // Nobody answers, so these are the values the event was constructed with, and a sender can read
  // them as "not found".
  EXPECT_EQ(e.Index, -1);
  EXPECT_TRUE(e.Image.FileName.empty());
}

TEST_F(Routing, AQueuedJobEventMeetsTheDocumentFirst) {
  wxDocument* doc = Open(stitch);
  vqImageLoadedEvent e;
  e.Path = "/p/new.jpg";
  // QueueEvent takes ownership of the event, so it gets a heap clone and not the local object.
  // Nothing runs until the pending events are processed.
  doc->GetFirstView()->QueueEvent(e.Clone());
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"doc:loaded", "view:loaded"}));
}

// The second of three photos is disabled.
TEST_F(Routing, SourceImageQueries) {
  Open(stitch);
  vqGetEnableCountEvent count;
  Send(count);
  EXPECT_EQ(count.Count, 2);

  vqGetEnableImageEvent second(1);
  Send(second);
  EXPECT_EQ(second.Image.FileName, "/p/3.jpg");
  EXPECT_EQ(second.Index, 2);

  // Two photos are enabled, so index 2 is the first one past the end.
  vqGetEnableImageEvent past(2);
  Send(past);
  EXPECT_TRUE(past.Image.FileName.empty());
  EXPECT_EQ(past.Index, -1);

  // The name differs from the stored one only in case and still matches. The photo has an image
  // index but, being disabled, no enabled index.
  vqGetImageInfoEvent disabled("/P/2.JPG");
  Send(disabled);
  EXPECT_EQ(disabled.Image.FileName, "/p/2.jpg");
  EXPECT_EQ(disabled.Index, 1);
  EXPECT_EQ(disabled.EnabledIndex, -1);

  vqGetImageInfoEvent third("/p/3.jpg");
  Send(third);
  EXPECT_EQ(third.Index, 2);
  EXPECT_EQ(third.EnabledIndex, 1);

  vqGetImageInfoEvent unknown("/p/9.jpg");
  Send(unknown);
  EXPECT_TRUE(unknown.Image.FileName.empty());
  EXPECT_EQ(unknown.Index, -1);
  EXPECT_EQ(unknown.EnabledIndex, -1);
}

class RoutingApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(RoutingApp);

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const VQ::Test::RunFolderScope run_folder;
  // Set before wxEntryStart so that wxWidgets uses this object and does not create an application
  // itself; wxEntryCleanup deletes it.
  wxApp::SetInstance(new RoutingApp);
  // Exit code 2 tells a failed start from failed tests, for which RUN_ALL_TESTS returns 1.
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 2;
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
