// The document manager without a display: the open-file selection and its messages, new
// projects, the one-project rule.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

#include "cached_file_image/cachedfileimage.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/shell/velquin_doc_manager.h"
#include "velquin/velquindocview/pano/pano_document.h"
#include "velquin/velquindocview/stitch/stitch_document.h"

namespace {

using velquin::VelquinDocManager;

// The file selector and message boxes, scripted.
class Scripted : public velquin::UiPrompts {
 public:
  bool ChooseImageType(wxWindow*, int&) override { return false; }
  // Text and caption are joined by " | " so that one comparison checks both. It returns at once,
  // so no test waits for a user.
  int ShowMessage(wxWindow*, const wxString& text, const wxString& caption, long) override {
    messages.push_back((text + " | " + caption).utf8_string());
    return wxOK;
  }
  // Keeps what the manager asked for, then answers from the script. The filter index goes back
  // through the reference, and an empty path stands for a cancelled selection.
  wxString SelectFile(wxWindow*, const wxString& title, const wxString& folder,
                      const wxString& filter, int& filter_index) override {
    asked_title = title;
    asked_folder = folder;
    asked_filter = filter;
    filter_index = answer_index;
    return answer;
  }
  std::vector<std::string> messages;
  wxString asked_title, asked_folder, asked_filter;
  wxString answer;
  int answer_index = 0;
};

// A project whose save question the user cancels.
class StubbornDocument : public wxDocument {
 public:
  // Static, because the document is created through its class info and the test gets it back as a
  // plain wxDocument. The value is shared by all instances and lasts beyond a single test.
  static inline bool refuse = true;
  // While `refuse` is set the base Close() is not even called, so the document stays open and
  // unchanged.
  bool Close() override { return !refuse && wxDocument::Close(); }
  wxDECLARE_DYNAMIC_CLASS(StubbornDocument);
};
// Supplies the class info from which a wxDocTemplate creates its document by CLASSINFO.
wxIMPLEMENT_DYNAMIC_CLASS(StubbornDocument, wxDocument);

class PlainView : public wxView {
 public:
  // wxView leaves OnDraw pure virtual, so even a view that draws nothing has to define it.
  void OnDraw(wxDC*) override {}
  wxDECLARE_DYNAMIC_CLASS(PlainView);
};
wxIMPLEMENT_DYNAMIC_CLASS(PlainView, wxView);

class DocManager : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so `prompts_` exists before its
  // address is installed, and the manager is built with the scripted prompts already in place.
  // Keep `prompts_` above `previous_`.
  DocManager() : previous_(velquin::UiPrompts::Install(&prompts_)) {
    // The order of registration fixes the indexes used by Template(): 0 for *.vq and 1 for *.vqp.
    velquin::RegisterProjectTemplates(manager_);
    manager_.SetMaxDocsOpen(1);
    manager_.SetLastDirectory(wxString::FromUTF8(dir_.path().c_str()));
  }
  ~DocManager() override {
    // The documents are closed while the scripted prompts are still installed, so a question asked
    // on closing can't open a real dialog. The former prompts must be back before `prompts_` is
    // destroyed.
    manager_.Clear(true);
    velquin::UiPrompts::Install(previous_);
  }
  // The path chosen through SelectDocumentPath with the given answer of the selector.
  wxDocTemplate* Choose(const std::string& file, int index, wxString& path) {
    prompts_.answer = wxString::FromUTF8(file.c_str());
    prompts_.answer_index = index;
    // SelectDocumentPath takes an array of template pointers, while the manager keeps a wxList of
    // wxObject, hence the copy and the casts.
    std::vector<wxDocTemplate*> templates;
    for (wxObject* t : manager_.GetTemplates()) templates.push_back(static_cast<wxDocTemplate*>(t));
    return manager_.SelectDocumentPath(templates.data(), static_cast<int>(templates.size()), path,
                                       0, false);
  }
  // The index must belong to a registered template, since the list node is used without a check.
  wxDocTemplate* Template(int i) {
    return static_cast<wxDocTemplate*>(manager_.GetTemplates().Item(i)->GetData());
  }

  VQ::Test::TempDir dir_;
  Scripted prompts_;
  velquin::UiPrompts* previous_;
  VelquinDocManager manager_;
};

TEST_F(DocManager, TheOpenFilterListsAllProjectsThenEachKind) {
  wxString path;
  // The empty answer cancels the selection, but by then the selector has been asked and its
  // arguments are recorded.
  Choose("", 0, path);
  EXPECT_EQ(prompts_.asked_filter,
            "All Project Format|*.vq;*.vqp|Skeinmark Project (*.vq) |*.vq|"
            "VeroDedi Project (*.vqp) |*.vqp");
  EXPECT_EQ(prompts_.asked_title, "Select a file");
  EXPECT_EQ(prompts_.asked_folder, wxString::FromUTF8(dir_.path().c_str()));
}

TEST_F(DocManager, TheChosenFilterOrTheExtensionPicksTheTemplate) {
  // The files have to exist, or the missing-file message would come before any choice of template.
  // Their content plays no part in the selection.
  ASSERT_TRUE(VQ::Test::WriteFileText(dir_.file("trip.vq"), "x"));
  ASSERT_TRUE(VQ::Test::WriteFileText(dir_.file("trip.vqp"), "x"));
  struct Case {
    const char* file;
    int index;
    int template_index;
  };
  // Filter 0 covers all projects and leaves the choice to the extension. Any other filter n picks
  // template n - 1 whatever the extension: trip.vq under filter 2 gives template 1, the one for
  // *.vqp.
  const Case cases[] = {{"trip.vq", 0, 0}, {"trip.vqp", 0, 1}, {"trip.vq", 2, 1}, {"trip.vqp", 1, 0}};
  for (const Case& c : cases) {
    wxString path;
    EXPECT_EQ(Choose(dir_.file(c.file), c.index, path), Template(c.template_index))
        << c.file << " under filter " << c.index;
    EXPECT_EQ(path, wxString::FromUTF8(dir_.file(c.file).c_str()));
  }
  EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(DocManager, AMissingFileIsReportedAndLeavesTheLastFolder) {
  // The text set beforehand shows that the path is emptied, not merely left alone.
  wxString path = "before";
  // This folder is never created. Had the manager taken it over from the typed path, the last
  // check would find it as the last directory.
  const std::string other = dir_.file("elsewhere");
  EXPECT_EQ(Choose(other + "/typed.vq", 0, path), nullptr);
  EXPECT_TRUE(path.empty());
  ASSERT_EQ(prompts_.messages.size(), 1u);
  // Captioned with the application's display name.
  const std::string caption = wxAppConsole::GetInstance()->GetAppDisplayName().utf8_string();
  EXPECT_EQ(prompts_.messages[0], "Sorry, could not open this file. | " + caption);
  EXPECT_EQ(manager_.GetLastDirectory(), wxString::FromUTF8(dir_.path().c_str()));
}

TEST_F(DocManager, AnUnknownFormatIsReportedAndKeepsThePath) {
  ASSERT_TRUE(VQ::Test::WriteFileText(dir_.file("photo.jpg"), "x"));
  wxString path;
  // Under filter 0 the extension decides, and .jpg belongs to neither template. Unlike a missing
  // file, the path is kept for the caller.
  EXPECT_EQ(Choose(dir_.file("photo.jpg"), 0, path), nullptr);
  EXPECT_EQ(path, wxString::FromUTF8(dir_.file("photo.jpg").c_str()));
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_EQ(prompts_.messages[0], "Sorry, the format for this file is unknown. | Open File");
}

TEST_F(DocManager, ACancelledSelectionEmptiesThePath) {
  wxString path = "before";
  // A cancel returns null like the two failures above, but without a message.
  EXPECT_EQ(Choose("", 0, path), nullptr);
  EXPECT_TRUE(path.empty());
  EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(DocManager, NewProjectsOfBothKindsOneAtATime) {
  wxDocument* stitch = manager_.CreateNewDocument(VelquinDocManager::kStitchProject);
  ASSERT_NE(stitch, nullptr);
  EXPECT_NE(dynamic_cast<velquin::StitchDocument*>(stitch), nullptr);
  EXPECT_EQ(stitch->GetDocumentName(), "Skeinmark Project Doc");
  EXPECT_EQ(stitch->GetDocumentTemplate(), Template(0));
  EXPECT_NE(stitch->GetFirstView(), nullptr);
  // With one document allowed, this call closes the stitch project, so `stitch` must not be used
  // from here on; its checks all come before.
  wxDocument* pano = manager_.CreateNewDocument(VelquinDocManager::kPanoramaProject);
  ASSERT_NE(pano, nullptr);
  EXPECT_NE(dynamic_cast<velquin::PanoDocument*>(pano), nullptr);
  EXPECT_EQ(manager_.GetDocuments().GetCount(), 1u) << "the stitch project was closed first";
}

TEST_F(DocManager, AnUnknownKindStillReleasesTheCachedImagePool) {
  // A cached image alive keeps the pool from being released: the attempt shows in the log.
  vigra::CachedFileImage<unsigned char> alive(64, 64);
  VQ::Test::LogCapture log;
  // 2 is neither of the two project kinds. No document results, yet the release of the pool is
  // attempted, and `alive` has to last until the log has been read.
  EXPECT_EQ(manager_.CreateNewDocument(2), nullptr);
  EXPECT_TRUE(log.Contains("cf release failed!", wxLOG_Message)) << log.AllText();
  EXPECT_EQ(manager_.GetDocuments().GetCount(), 0u);
}

TEST_F(DocManager, AProjectThatRefusesToCloseKeepsItsPlace) {
  // The constructor registers the template with the manager, which also deletes it, so the test
  // never does. It comes after the two project templates and leaves their indexes as they are.
  auto* stubborn = new wxDocTemplate(&manager_, "Stubborn", "*.stub", "", "stub", "Stubborn Doc",
                                     "Stubborn View", CLASSINFO(StubbornDocument),
                                     CLASSINFO(PlainView));
  wxDocument* open = stubborn->CreateDocument("", wxDOC_NEW);
  ASSERT_NE(open, nullptr);
  // Room for the new project has to be made by closing the open one. As that is refused, nothing
  // is created and the same document stays in the list.
  EXPECT_EQ(manager_.CreateNewDocument(VelquinDocManager::kStitchProject), nullptr);
  ASSERT_EQ(manager_.GetDocuments().GetCount(), 1u);
  EXPECT_EQ(manager_.GetDocuments().GetFirst()->GetData(), open);
  // Lets the document close normally when the fixture's destructor clears the manager.
  StubbornDocument::refuse = false;
}

}  // namespace
