/*
 * Opens the publish dialog on prepared settings and gives back the shared state it borrows. SetUp
 * swaps in the test's prompts, default output folder and message caption, and TearDown restores
 * them once the dialog is closed. Open shows the dialog without a modal loop, while RunModal runs
 * the given steps inside one; both close the previous dialog first and leave the new one in
 * dialog_ for the test to inspect.
 */
#include "publish_dialog_fixture.h"

#include <dirent.h>
#include <sys/stat.h>
#include <wx/notebook.h>
#include <wx/weakref.h>

#include <algorithm>

namespace VQ::Test {

void PublishDialogTest::SetUp() {
  previous_prompts_ = velquin::UiPrompts::Install(&prompts_);
  previous_output_ = PublishPanoramaDlg::DefaultOutputDir;
  previous_caption_ = PublishPanoramaDlg::MessageCaption;
  PublishPanoramaDlg::SetDefaultOutputDir(DefaultOutput());
  PublishPanoramaDlg::SetMessageCaption("Velquin test");
  // mkdir fails if the folder already exists, so each test starts with an empty one.
  ASSERT_EQ(::mkdir(out().utf8_str(), 0755), 0);
}

void PublishDialogTest::TearDown() {
  CloseDialog();
  PublishPanoramaDlg::SetDefaultOutputDir(previous_output_);
  PublishPanoramaDlg::SetMessageCaption(previous_caption_);
  velquin::UiPrompts::Install(previous_prompts_);
}

void PublishDialogTest::CloseDialog() {
  if (!dialog_) return;
  {  // taken before the dialog goes
    SnapshotOnFailure shot(dialog_,
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // The weak reference turns null when the window is really destroyed, which may take further
  // event handling; hence the pumping.
  wxWeakRef<wxWindow> gone(dialog_);
  DestroyTestWindow(dialog_);
  PumpUntil([&] { return !gone; });
  dialog_ = nullptr;
}

// A full sphere: 4000 by 2000 pixels is 2:1 for 360 by 180 degrees.
PublishParam PublishDialogTest::Sphere() const {
  PublishParam p;
  p.PanoWidth = 4000;
  p.PanoHeight = 2000;
  p.CroppedHfov = 360;
  p.ProjectionKind = 2;
  p.Format.FileName = "pano1";
  p.Format.FilePath = out();
  p.Format.FlashVr = true;
  p.Format.html5 = true;
  p.Format.Swf = false;
  p.Format.CombinedPage = false;
  return p;
}

PublishParam PublishDialogTest::Cylinder() const {
  PublishParam p = Sphere();
  p.PanoHeight = 1000;
  p.ProjectionKind = 1;
  return p;
}

PublishPanoramaDlg& PublishDialogTest::Open(const PublishParam& settings) {
  CloseDialog();
  dialog_ = new PublishPanoramaDlg(nullptr, settings, wxID_ANY, "Publish Panorama");
  // Showing runs the dialog's data transfer, as ShowModal does.
  EXPECT_TRUE(ShowAndWait(dialog_)) << "the publish dialog never showed";
  return *dialog_;
}

int PublishDialogTest::RunModal(const PublishParam& settings,
                                const std::function<void(PublishPanoramaDlg&)>& steps) {
  CloseDialog();
  dialog_ = new PublishPanoramaDlg(nullptr, settings, wxID_ANY, "Publish Panorama");
  // Set up before ShowModal, which blocks until the steps close the dialog.
  WhenModal<PublishPanoramaDlg> when(steps);
  const int code = dialog_->ShowModal();
  EXPECT_TRUE(when.done()) << "the steps never ran";
  return code;
}

std::vector<std::string> PublishDialogTest::PageTitles() const {
  std::vector<std::string> titles;
  wxNotebook* book = dialog_->GetNotebook();
  for (size_t i = 0; i < book->GetPageCount(); ++i) {
    titles.push_back(book->GetPageText(i).utf8_string());
  }
  return titles;
}

bool PublishDialogTest::IsDir(const wxString& path) {
  struct stat st {};
  return ::stat(path.utf8_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> PublishDialogTest::Listing(const wxString& folder) {
  // A folder that cannot be opened gives the same empty list as an empty one.
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.utf8_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  // readdir promises no order, so the names are sorted for comparison.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace VQ::Test
