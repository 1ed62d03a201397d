// The output settings panel's rules through a fake of its controls: quality, formats, TIFF
// options, folders, the next free name, the name check and the overwrite question.
#include "velquin/stitchsettings/model/save_pano_presenter.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <deque>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using velquin::SavePanoPresenter;

// The controls as plain values; setters that raise a text event call the presenter back, as
// the window's handlers do.
class FakeControls : public velquin::SavePanoView {
 public:
  // Open has to set this before any setter that calls back runs, because SetQualityText and
  // SetFileNameText dereference it without a check.
  SavePanoPresenter* presenter = nullptr;
  // The starting values differ from what a JPEG opening must show: -1 has to become 0, and
  // bit_depth_shown and cube_enabled have to turn false. A presenter that left those controls
  // alone would therefore fail the opening test.
  int format = -1;
  bool quality_shown = true, bit_depth_shown = true;
  wxString extension, quality, bit_depth_label, dpi, file_name, folder;
  int slider = 0, preset = -1;
  bool cube = false, cube_enabled = true, browse_enabled = true, same_path = false,
       open_folder = false;
  // Every notice is kept in order, so back() is the latest state and a test can clear the list to
  // drop the notices sent while opening.
  std::vector<bool> posted_empty;
  // Scripted answers.
  bool tiff_ok = false;
  // Handed to the presenter only when tiff_ok is true; otherwise the call counts as a cancelled
  // dialog.
  int tiff_depth = 8, tiff_compression = 0;
  std::vector<std::pair<int, int>> tiff_asked;  // (depth, compression) the dialog opened with
  wxString folder_answer;
  // Taken from the front, one per question. Once the list is empty, Ask falls back to its own
  // default.
  std::deque<int> answers;
  std::vector<std::pair<wxString, long>> asked;

  int FormatSelection() const override { return format; }
  void SelectFormat(int f) override { format = f; }
  void ShowFormatRows(bool q, bool d) override {
    quality_shown = q;
    bit_depth_shown = d;
  }
  void SetExtensionText(const wxString& text) override { extension = text; }
  wxString QualityText() const override { return quality; }
  // The text is stored before the callback, so the presenter reads the new value when it asks for
  // QualityText. The callback runs inside this setter, which means the presenter is re-entered
  // while it is still updating its controls.
  void SetQualityText(const wxString& text, bool raise_event) override {
    quality = text;
    if (raise_event) presenter->QualityTextChanged();
  }
  int QualitySlider() const override { return slider; }
  // Raises no event, so a test that plays the user sets the slider field and then calls
  // QualitySliderMoved itself.
  void SetQualitySlider(int level) override { slider = level; }
  void SelectQualityPreset(int p) override { preset = p; }
  void SetBitDepthLabel(const wxString& label) override { bit_depth_label = label; }
  bool CubeChecked() const override { return cube; }
  void SetCube(bool checked, bool enabled) override {
    cube = checked;
    cube_enabled = enabled;
  }
  wxString DpiText() const override { return dpi; }
  void SetDpiText(const wxString& text) override { dpi = text; }
  wxString FileNameText() const override { return file_name; }
  // Notifies on each call, even for the same text. Tests that assign file_name directly skip the
  // notice, which leaves the text to be read when the record is saved.
  void SetFileNameText(const wxString& text) override {
    file_name = text;
    presenter->FileNameChanged();
  }
  wxString FolderText() const override { return folder; }
  void SetFolderText(const wxString& text) override { folder = text; }
  void EnableBrowse(bool enable) override { browse_enabled = enable; }
  bool SamePathChecked() const override { return same_path; }
  void SetSamePath(bool checked) override { same_path = checked; }
  bool OpenFolderChecked() const override { return open_folder; }
  void SetOpenFolder(bool checked) override { open_folder = checked; }
  void PostFileNameEmpty(bool empty) override { posted_empty.push_back(empty); }
  // The incoming pair is noted before the answer is decided, so cancelled dialogs are counted too.
  // On cancel both references keep the values they came in with.
  bool AskTiffOptions(int& depth, int& compression) override {
    tiff_asked.emplace_back(depth, compression);
    if (!tiff_ok) return false;
    depth = tiff_depth;
    compression = tiff_compression;
    return true;
  }
  // Both arguments are ignored; an empty folder_answer stands for a cancelled chooser.
  wxString AskFolder(const wxString&, const wxString&) override { return folder_answer; }
  int Ask(const wxString& text, long style) override {
    asked.emplace_back(text, style);
    // An unscripted yes/no question is answered No, so an unexpected overwrite question makes the
    // save fail instead of passing unnoticed. A plain message gets OK.
    if (answers.empty()) return (style & wxYES_NO) ? wxNO : wxOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// The baseline record that tests adjust before opening. JpegCompression is deliberately not a
// multiple of ten in effect: 95 opens as level 9 and is saved as 90. IsCubic is not set here, so a
// test about cube faces has to set it.
SavePanoParams Stored(const std::string& folder) {
  SavePanoParams p;
  p.SourcePath = "/photos/trip/IMG_1.jpg";
  p.Format = 0;
  p.JpegCompression = 95;
  p.WithSimpleBlend = true;
  p.BitDepth = 16;
  p.CompressType = 2;
  p.Resolution = 300.0;
  p.FileName = "pano_";
  p.FilePath = wxString::FromUTF8(folder);
  return p;
}

// Each test gets its own empty folder, so the first free name is pano_1 unless the test writes
// files. The presenter works on view and is declared after it, so it is destroyed first.
class SavePanoRules : public ::testing::Test {
 protected:
  void Open(const SavePanoParams& params) {
    presenter_ = std::make_unique<SavePanoPresenter>(view, params);
    // Must come before ResetControls, which fills in the file name; the fake's SetFileNameText
    // calls straight back through this pointer.
    view.presenter = presenter_.get();
    presenter_->ResetControls();
  }
  SavePanoPresenter& presenter() { return *presenter_; }
  VQ::Test::TempDir dir;
  FakeControls view;

 private:
  std::unique_ptr<SavePanoPresenter> presenter_;
};

TEST_F(SavePanoRules, OpensWithTheStoredRecord) {
  Open(Stored(dir.path()));
  EXPECT_EQ(view.format, 0);
  // The stored 95 gives level 9, the tens digit, and level 9 belongs to preset 3.
  EXPECT_EQ(view.quality, "9");
  EXPECT_EQ(view.slider, 9);
  EXPECT_EQ(view.preset, 3) << "Maximum";
  EXPECT_TRUE(view.quality_shown);
  EXPECT_FALSE(view.bit_depth_shown);
  EXPECT_EQ(view.extension, ".jpg");
  EXPECT_EQ(view.bit_depth_label, "16Bits/Channel");
  EXPECT_EQ(view.dpi, "300.00");
  EXPECT_EQ(view.folder, dir.path());
  // The stored FileName is a prefix. The folder is empty, so the first number added to it is 1.
  EXPECT_EQ(view.file_name, "pano_1");
  EXPECT_FALSE(view.cube_enabled) << "not a cube panorama";
  EXPECT_TRUE(view.browse_enabled);
  ASSERT_FALSE(view.posted_empty.empty());
  EXPECT_FALSE(view.posted_empty.back());
}

// The saved figure is the level times ten, so opening with 95 and saving without touching anything
// gives 90. Level 0 is the exception and is saved as 10, not 0.
TEST_F(SavePanoRules, QualityIsSavedAsTensWithZeroAsTen) {
  Open(Stored(dir.path()));
  ASSERT_TRUE(presenter().TransferToParams());
  EXPECT_EQ(presenter().params().JpegCompression, 90);
  view.slider = 0;
  presenter().QualitySliderMoved();
  EXPECT_EQ(view.quality, "0");
  EXPECT_EQ(view.preset, 0);
  ASSERT_TRUE(presenter().TransferToParams());
  EXPECT_EQ(presenter().params().JpegCompression, 10);
}

// A preset covers several levels. Choosing one moves the level when it lies outside that band, as
// 9 does for preset 1, which sets 6. A level already inside, such as 5, is kept, so picking the
// preset again does not discard a finer choice.
TEST_F(SavePanoRules, APresetMovesTheLevelOnlyOutsideItsBand) {
  Open(Stored(dir.path()));
  presenter().QualityPresetChosen(1);  // "Medium" at level 9
  EXPECT_EQ(presenter().quality_level(), 6);
  EXPECT_EQ(view.quality, "6");
  EXPECT_EQ(view.slider, 6);
  // Plays a typed value: the field is assigned and the handler called by hand. The slider and the
  // preset must then follow the text.
  view.quality = "5";
  presenter().QualityTextChanged();
  EXPECT_EQ(view.slider, 5);
  EXPECT_EQ(view.preset, 1);
  presenter().QualityPresetChosen(1);  // at level 5: nothing
  EXPECT_EQ(presenter().quality_level(), 5);
  EXPECT_EQ(view.quality, "5");
  EXPECT_EQ(view.slider, 5);
}

// The text is empty for a moment whenever a user clears the field to type a new number. The last
// valid level, 9, stays in force, and saving in that state still writes 90.
TEST_F(SavePanoRules, AnEmptyQualityTextKeepsTheLevel) {
  Open(Stored(dir.path()));
  view.quality = "";
  presenter().QualityTextChanged();
  EXPECT_EQ(presenter().quality_level(), 9);
  ASSERT_TRUE(presenter().TransferToParams());
  EXPECT_EQ(presenter().params().JpegCompression, 90);
}

TEST_F(SavePanoRules, FormatsShowTheirRowsAndOnlyTiffKeepsItsDepth) {
  struct Row {
    int format;
    bool quality, bit_depth;
    const char* extension;
    int saved_depth;
  };
  // The TIFF row comes after three formats that were saved with 8 bits and still expects 16. The 8
  // goes into the saved record only; the presenter's own chosen depth survives the change of
  // format.
  const Row rows[] = {{0, true, false, ".jpg", 8}, {1, false, false, ".psd", 8},
                      {2, false, false, ".png", 8}, {3, false, true, ".tif", 16},
                      {4, false, false, ".bmp", 8}};
  Open(Stored(dir.path()));
  for (const Row& r : rows) {
    view.format = r.format;
    presenter().FormatChanged();
    EXPECT_EQ(view.quality_shown, r.quality) << r.format;
    EXPECT_EQ(view.bit_depth_shown, r.bit_depth) << r.format;
    EXPECT_EQ(view.extension, r.extension);
    // Saving writes no image, so the same name stays free and can be saved again for each row
    // without an overwrite question.
    ASSERT_TRUE(presenter().TransferToParams()) << r.format;
    EXPECT_EQ(presenter().params().Format, r.format);
    EXPECT_EQ(presenter().params().BitDepth, r.saved_depth) << r.format;
  }
}

TEST_F(SavePanoRules, AStoredFormatOutsideTheTableOpensAsJpeg) {
  SavePanoParams params = Stored(dir.path());
  // The known formats run from 0 to 4, so 7 has no row and falls back to 0 with its .jpg
  // extension.
  params.Format = 7;
  Open(params);
  EXPECT_EQ(view.format, 0);
  EXPECT_EQ(view.extension, ".jpg");
}

TEST_F(SavePanoRules, TiffOptionsOpenOnlyForTiffAndOnlyOkChangesThem) {
  Open(Stored(dir.path()));
  presenter().BitDepthLinkClicked();
  EXPECT_TRUE(view.tiff_asked.empty()) << "JPEG chosen";
  view.format = 3;
  presenter().FormatChanged();
  presenter().BitDepthLinkClicked();  // cancelled
  ASSERT_EQ(view.tiff_asked.size(), 1u);
  // The dialog opens with the depth and compression currently held, here the stored 16 and 2, and
  // cancelling it leaves them in place.
  EXPECT_EQ(view.tiff_asked[0], std::make_pair(16, 2));
  EXPECT_EQ(presenter().bit_depth(), 16);
  view.tiff_ok = true;
  view.tiff_depth = 8;
  view.tiff_compression = 1;
  // This second click is confirmed, so both values are replaced: the label changes at once, while
  // the record receives 8 and 1 at the next save.
  presenter().BitDepthLinkClicked();
  EXPECT_EQ(presenter().bit_depth(), 8);
  EXPECT_EQ(view.bit_depth_label, "8Bits/Channel");
  ASSERT_TRUE(presenter().TransferToParams());
  EXPECT_EQ(presenter().params().BitDepth, 8);
  EXPECT_EQ(presenter().params().CompressType, 1);
}

// The label becomes the suffix of the test's name, where GoogleTest does not accept characters
// such as dots and slashes; the file name itself could not serve.
struct CommitCase {
  const char* label;
  const char* name;
  bool accepted;
};
const CommitCase kCommits[] = {
    {"LeadingDot", ".x", false}, {"ParentFolder", "../x", false}, {"Separator", "a/b", false},
    {"Control", "a\tb", false},  {"Blanks", "  ", false},         {"Empty", "", false},
    {"Plain", "pano_3", true},
};
class SavePanoCommit : public SavePanoRules, public ::testing::WithParamInterface<CommitCase> {};
TEST_P(SavePanoCommit, RefusedNamesKeepTheDialogAndTheRecord) {
  const CommitCase& c = GetParam();
  Open(Stored(dir.path()));
  // Assigned without a notice, so the check has to read the text at the moment of saving and
  // cannot rely on an earlier FileNameChanged.
  view.file_name = c.name;
  EXPECT_EQ(presenter().TransferToParams(), c.accepted);
  if (c.accepted) {
    EXPECT_TRUE(view.asked.empty());
    EXPECT_EQ(presenter().params().FileName, c.name);
  } else {
    ASSERT_EQ(view.asked.size(), 1u);
    EXPECT_EQ(view.asked[0].first, "#0002001 Invalid file name or path.");
    EXPECT_EQ(view.asked[0].second, wxOK | wxICON_ERROR);
    // The check runs before the name is copied, so a refused save leaves the stored prefix in the
    // record.
    EXPECT_EQ(presenter().params().FileName, "pano_") << "record untouched";
  }
}
INSTANTIATE_TEST_SUITE_P(All, SavePanoCommit, ::testing::ValuesIn(kCommits),
                         [](const auto& i) { return std::string(i.param.label); });

// The name is acceptable here, so the refusal comes from the empty folder alone. It uses the same
// message as a bad name.
TEST_F(SavePanoRules, NoFolderIsRefusedToo) {
  Open(Stored(""));
  view.file_name = "pano_3";
  EXPECT_FALSE(presenter().TransferToParams());
  ASSERT_EQ(view.asked.size(), 1u);
  EXPECT_EQ(view.asked[0].first, "#0002001 Invalid file name or path.");
}

// Only the face pano_3_top.jpg is on disk, yet the question names pano_3.jpg, the single image.
// Faces are looked for because the panorama is cubic and the box is ticked; both flags are needed.
TEST_F(SavePanoRules, AnExistingFaceAsksAboutTheSingleImage) {
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("pano_3_top.jpg"), "x"));
  SavePanoParams params = Stored(dir.path());
  params.IsCubic = true;
  params.ConvertToCube = true;
  Open(params);
  EXPECT_TRUE(view.cube_enabled);
  view.file_name = "pano_3";
  view.answers = {wxNO};
  EXPECT_FALSE(presenter().TransferToParams());
  ASSERT_EQ(view.asked.size(), 1u);
  EXPECT_EQ(view.asked[0].first, "#0002002 File " + dir.file("pano_3.jpg") +
                                     " already exists, would you like to replace it? ");
  EXPECT_EQ(view.asked[0].second, wxYES_NO | wxICON_QUESTION);
  EXPECT_EQ(presenter().params().FileName, "pano_");
  // The earlier No is not remembered: the same save asks again, and this time the Yes lets the
  // record be updated.
  view.answers = {wxYES};
  EXPECT_TRUE(presenter().TransferToParams());
  EXPECT_EQ(presenter().params().FileName, "pano_3");
  EXPECT_TRUE(presenter().params().ConvertToCube);
}

// The face file is there from the start but is ignored, since IsCubic is unset. The tick alone
// does not bring faces into the check; the single image counts in either case.
TEST_F(SavePanoRules, FacesCountOnlyForACubePanoramaWithTheBoxTicked) {
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("pano_3_top.jpg"), "x"));
  SavePanoParams params = Stored(dir.path());
  params.ConvertToCube = true;  // shown ticked but disabled: not a cube panorama
  Open(params);
  EXPECT_TRUE(view.cube);
  EXPECT_FALSE(view.cube_enabled);
  view.file_name = "pano_3";
  EXPECT_TRUE(presenter().TransferToParams());
  EXPECT_TRUE(view.asked.empty());
  // Saving the record created no file, so the test has to put the single image there itself before
  // the second attempt can meet it.
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("pano_3.jpg"), "x"));
  EXPECT_FALSE(presenter().TransferToParams()) << "the single image exists; the answer is No";
  ASSERT_EQ(view.asked.size(), 1u);
}

// The fields are assigned without calling any change handler, so the save must read the controls
// itself. ConvertToCube follows the tick even though the box is disabled for this record.
TEST_F(SavePanoRules, EveryControlReachesTheRecordOnSave) {
  Open(Stored(dir.path()));
  view.format = 3;
  view.cube = true;
  view.dpi = "150.5";
  view.file_name = "trip";
  view.same_path = true;
  view.open_folder = true;
  ASSERT_TRUE(presenter().TransferToParams());
  const SavePanoParams& p = presenter().params();
  EXPECT_EQ(p.Format, 3);
  EXPECT_EQ(p.BitDepth, 16);
  EXPECT_EQ(p.CompressType, 2);
  EXPECT_TRUE(p.ConvertToCube);
  EXPECT_DOUBLE_EQ(p.Resolution, 150.5);
  EXPECT_EQ(p.FileName, "trip");
  EXPECT_EQ(p.FilePath, dir.path());
  EXPECT_TRUE(p.SamepathWithSrc);
  EXPECT_TRUE(p.OpenOutfolder);
  EXPECT_EQ(p.SourcePath, "/photos/trip/IMG_1.jpg");
  EXPECT_TRUE(p.WithSimpleBlend) << "carried unchanged";
  // Text that is not a number keeps the last good value, which is the 150.5 from the previous save
  // and not the 300 the dialog opened with.
  view.dpi = "many";
  ASSERT_TRUE(presenter().TransferToParams());
  EXPECT_DOUBLE_EQ(presenter().params().Resolution, 150.5) << "unreadable DPI keeps the value";
}

// The next number is one past the highest in use, not the first gap: pano_4.jpg leads to pano_5
// although pano_1 is free. A cancelled chooser changes neither the folder nor the name.
TEST_F(SavePanoRules, TheChosenFolderGetsItsOwnNextName) {
  VQ::Test::TempDir other;
  ASSERT_TRUE(VQ::Test::WriteFileText(other.file("pano_4.jpg"), "x"));
  Open(Stored(dir.path()));
  presenter().BrowseClicked();  // cancelled
  EXPECT_EQ(view.folder, dir.path());
  EXPECT_EQ(view.file_name, "pano_1");
  view.folder_answer = wxString::FromUTF8(other.path());
  presenter().BrowseClicked();
  EXPECT_EQ(view.folder, other.path());
  EXPECT_EQ(view.file_name, "pano_5");
}

TEST_F(SavePanoRules, TheSourceFolderOptionMovesTheFolderAndLocksTheBrowser) {
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("IMG_1.jpg"), "x"));
  // A .tif file, while the format is JPEG: numbers are taken whatever the extension, so the next
  // name is pano_3.
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("pano_2.tif"), "x"));
  VQ::Test::TempDir output;
  SavePanoParams params = Stored(output.path());
  params.SourcePath = wxString::FromUTF8(dir.file("IMG_1.jpg"));
  Open(params);
  view.same_path = true;
  presenter().SamePathToggled();
  EXPECT_EQ(view.folder, dir.path());
  EXPECT_FALSE(view.browse_enabled);
  EXPECT_EQ(view.file_name, "pano_3");
  // Unticking unlocks the browse button but does not bring back the earlier output folder.
  view.same_path = false;
  presenter().SamePathToggled();
  EXPECT_TRUE(view.browse_enabled);
  EXPECT_EQ(view.folder, dir.path()) << "unticking keeps the folder";
}

TEST_F(SavePanoRules, AnEmptyNameIsPostedToTheOwner) {
  Open(Stored(dir.path()));
  // Opening has already posted a notice for the generated name; clearing the list leaves just the
  // two changes made below.
  view.posted_empty.clear();
  view.SetFileNameText("");
  view.SetFileNameText("p");
  EXPECT_EQ(view.posted_empty, (std::vector<bool>{true, false}));
}

TEST_F(SavePanoRules, ResetShowsTheOpeningRecordWithANewFreeName) {
  Open(Stored(dir.path()));
  view.format = 2;
  presenter().FormatChanged();
  view.slider = 2;
  presenter().QualitySliderMoved();
  view.file_name = "mine";
  view.dpi = "72";
  view.open_folder = true;
  // Created after opening, when pano_1 was still free. Reset has to search the folder again, so it
  // offers pano_2 and does not repeat the name it first showed.
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("pano_1.jpg"), "x"));
  // Goes back to the record given at opening: level 9 from 95, 300.00 DPI and the name prefix,
  // whatever was changed since.
  presenter().ResetControls();
  EXPECT_EQ(view.format, 0);
  EXPECT_TRUE(view.quality_shown);
  EXPECT_EQ(view.quality, "9");
  EXPECT_EQ(view.slider, 9);
  EXPECT_EQ(view.dpi, "300.00");
  EXPECT_FALSE(view.open_folder);
  EXPECT_EQ(view.file_name, "pano_2");
}

}  // namespace
