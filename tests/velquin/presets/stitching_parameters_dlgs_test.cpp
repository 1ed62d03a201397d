// The preset manager over a preset folder of enciphered files: listing, in-place rename, import
// (also of a file already there, by any spelling of the folder), export, delete and the
// buttons that need a row; the save-name dialog's filter, overwrite question and refusals.
#include "velquin/presets/stitching_parameters_dlgs.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/panel_fixture.h"
#include "support/temp_dir.h"
#include "util/computeexpressions.h"

namespace {

using VQ::Test::ReadFileText;

// Gives each test an empty preset folder inside a temporary one, so that "../" names, links and
// import sources next to the preset folder stay within the test's own ground. Dialog questions are
// answered from the prompts() queues, and what was asked is recorded there.
class Presets : public VQ::Test::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    presets_ = dir_.file("stitchparam");
    ASSERT_EQ(::mkdir(presets_.c_str(), 0700), 0);
  }
  // An enciphered version-7 preset file.
  static std::string Write(const std::string& path, int type, const std::string& author) {
    // The day is a 0 followed by type + 1, so the date tells the rows apart: type 1 gives
    // 2026-01-02, and type 9 gives 2026-01-010. That is no real date, which shows that the list
    // takes the text as it stands.
    const std::string xml = "<StitchParameters><version>7.00</version><Type>" +
                            std::to_string(type) + "</Type><Date>2026-01-0" +
                            std::to_string(type + 1) + "</Date><Creator>" + author +
                            "</Creator></StitchParameters>";
    EXPECT_TRUE(VQ::Test::WriteFileText(path, xml));
    EXPECT_TRUE(VQ::Util::Encrypt(wxString::FromUTF8(path)));
    // The enciphered bytes are returned, so a test can check that a renamed, imported or exported
    // file is an exact copy without deciphering it.
    return ReadFileText(path);
  }
  // The result of mkdir is not checked, so a test may ask for the same folder twice.
  std::string Folder(const std::string& name) {
    const std::string path = dir_.file(name);
    ::mkdir(path.c_str(), 0700);
    return path;
  }
  // TransferDataToWindow fills the list from the folder, so a test writes its presets before it
  // calls this. The two start folders are plain markers: a test sees by them whether a command
  // changed the remembered folder.
  std::unique_ptr<StitchingParametersManageDlg> Manager() {
    auto dialog = std::make_unique<StitchingParametersManageDlg>(frame(), "Manage Stitching Parameters");
    dialog->SetPresetFolder(wxString::FromUTF8(presets_));
    dialog->SetImportFolder("/start/import");
    dialog->SetExportFolder("/start/export");
    dialog->TransferDataToWindow();
    return dialog;
  }
  // The cells are name, lens type, date and author, in the order of the columns.
  static std::vector<std::vector<wxString>> Rows(StitchingParametersManageDlg& d) {
    std::vector<std::vector<wxString>> rows;
    for (long i = 0; i < d.GetList()->GetItemCount(); ++i) {
      rows.push_back({d.GetList()->GetItemText(i, 0), d.GetList()->GetItemText(i, 1),
                      d.GetList()->GetItemText(i, 2), d.GetList()->GetItemText(i, 3)});
    }
    return rows;
  }
  static void Select(StitchingParametersManageDlg& d, long row) {
    d.GetList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  static void Press(StitchingParametersManageDlg& d, int id) { VQ::Test::Click(d.FindWindow(id)); }
  std::string Preset(const std::string& name) const { return presets_ + "/" + name + ".spf"; }
  std::vector<wxString> Messages() const {
    std::vector<wxString> out;
    // prompts() is not const, hence the cast. The list grows until a test clears prompts().asked.
    for (const auto& p : const_cast<Presets*>(this)->prompts().Of("message")) out.push_back(p.text);
    return out;
  }

  VQ::Test::TempDir dir_;
  std::string presets_;
};

// Escape ends the manager as its close box does (it has no button for it), except while a row
// is being renamed, where it ends the rename only.
TEST_F(Presets, EscapeClosesTheManagerButFirstARename) {
  Write(Preset("a"), 0, "me");
  auto dialog = Manager();
  // A char hook event travels from the window that has the focus up through its parents, so
  // sending it to the editor or the list lets the dialog see it as it would a real key.
  auto escape = [](wxWindow* at) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(at);
    at->GetEventHandler()->ProcessEvent(key);
  };
  bool renaming = false;
  VQ::Test::WhenModal<StitchingParametersManageDlg> steps([&](StitchingParametersManageDlg& d) {
    // If no editor opens, renaming stays false and the check after the dialog reports it.
    wxTextCtrl* editor = d.GetList()->EditLabel(0);
    if (editor) {
      escape(editor);
      renaming = d.IsModal();
      d.GetList()->EndEditLabel(true);  // as the editor's own Escape does
    }
    // With the rename over, the same key now ends the dialog, which ShowModal reports as
    // wxID_CANCEL.
    escape(d.GetList());
  });
  EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
  EXPECT_TRUE(steps.done());
  EXPECT_TRUE(renaming) << "the rename's Escape left the dialog open";
}

TEST_F(Presets, TheListShowsThePresetsOfTheFolderOnly) {
  Write(Preset("Rig A"), 1, "ann");
  // Type 9 is unknown but the version is 7, so the preset is listed with an empty lens type.
  Write(Preset("Rig B"), 9, "bob");
  // Two files that must not be listed: one has the extension but is not enciphered, the other is a
  // proper preset under another extension.
  ASSERT_TRUE(VQ::Test::WriteFileText(Preset("plain"), "<StitchParameters/>"));
  Write(dir_.file("stitchparam/other.txt"), 0, "x");
  auto d = Manager();
  auto rows = Rows(*d);
  // Sorted because the test does not depend on the order in which the folder is read.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::vector<wxString>>{{"Rig A", "Drum", "2026-01-02", "ann"},
                                                      {"Rig B", "", "2026-01-010", "bob"}}));
  // A folder that does not exist empties the list, so no rows of the former folder remain.
  d->SetPresetFolder(wxString::FromUTF8(dir_.file("missing")));
  d->TransferDataToWindow();
  EXPECT_EQ(d->GetList()->GetItemCount(), 0);
}

TEST_F(Presets, RenamingTrimsTheNameAndRefusesWhatCannotBeAPresetFile) {
  const std::string content = Write(Preset("Old"), 0, "ann");
  Write(Preset("Taken"), 0, "ann");
  auto d = Manager();
  const long row = d->GetList()->FindItem(-1, "Old");
  ASSERT_GE(row, 0);

  struct Refusal {
    const char* typed;
    const char* message;
  };
  // The row's own name counts as taken too, so "Old" typed for Old is refused and not treated as a
  // rename with no effect.
  const Refusal refusals[] = {
      {"Old", "#0203003 The parameter name already exists, please specify another one."},
      {"Taken", "#0203003 The parameter name already exists, please specify another one."},
      {"   ", "#0203004 Please input parameter name. "},
      {"../x", "#0002001 Invalid file name or path."},
      {"a/b", "#0002001 Invalid file name or path."},
  };
  for (const Refusal& r : refusals) {
    // Cleared for each name so that Messages() holds the answer to this one alone.
    prompts().asked.clear();
    EXPECT_FALSE(d->RenameRow(row, r.typed)) << r.typed;
    EXPECT_EQ(Messages(), std::vector<wxString>{r.message}) << r.typed;
    EXPECT_EQ(d->GetList()->GetItemText(row, 0), "Old");
    EXPECT_EQ(ReadFileText(Preset("Old")), content);
  }
  // This is where "../x" would have landed, one level above the preset folder.
  EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(dir_.file("x.spf"))));

  // The list's end of editing: the edit itself is vetoed, the row shows the trimmed name.
  wxListEvent edited(wxEVT_LIST_END_LABEL_EDIT, StitchingParametersManageDlg::kListId);
  edited.SetEventObject(d->GetList());
  // The event is made by hand, so the row and the text that the list would fill in are set here.
  edited.m_itemIndex = row;
  edited.m_item.SetText("  Foo  ");
  edited.SetEditCanceled(false);
  d->GetList()->GetEventHandler()->ProcessEvent(edited);
  // Without the veto the control would put the typed text with its blanks into the row, over the
  // trimmed name the handler has set.
  EXPECT_FALSE(edited.IsAllowed());
  EXPECT_EQ(d->GetList()->GetItemText(row, 0), "Foo");
  EXPECT_EQ(ReadFileText(Preset("Foo")), content);
  EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(Preset("Old"))));
}

TEST_F(Presets, AFileAlreadyInThePresetFolderIsNotImportedByAnySpelling) {
  const std::string content = Write(Preset("Here"), 2, "ann");
  ASSERT_EQ(::symlink(presets_.c_str(), dir_.file("link").c_str()), 0);
  auto d = Manager();
  // The same file by its plain path, through a link and with a "/." inside. Comparing the texts of
  // the folders would miss the last two, and the preset would then be copied onto itself.
  for (const std::string& path : {Preset("Here"), dir_.file("link/Here.spf"),
                                  dir_.file("stitchparam/./Here.spf")}) {
    prompts().asked.clear();
    prompts().files_answers = {wxArrayString(1, wxString::FromUTF8(path))};
    Press(*d, StitchingParametersManageDlg::kImportId);
    EXPECT_EQ(Messages(), std::vector<wxString>{"#0201013 No need to import."}) << path;
    EXPECT_EQ(ReadFileText(Preset("Here")), content) << path;
    // An import that is turned down does not move the remembered folder.
    EXPECT_EQ(d->GetImportFolder(), "/start/import");
  }
  // The record was cleared in each round, so this is the request of the last one.
  const auto asked = prompts().Of("files");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().text, "Import Parameters");
  EXPECT_EQ(asked.back().caption, "/start/import");
  EXPECT_EQ(asked.back().filter, "Stitching Parameters File(*.spf)|*.spf");
  EXPECT_EQ(d->GetList()->GetItemCount(), 1);
}

TEST_F(Presets, SameNamedFilesFromTwoFoldersAskBeforeReplacing) {
  const std::string first = Write(Folder("one") + "/Rig.spf", 1, "ann");
  const std::string second = Write(Folder("two") + "/Rig.spf", 3, "bob");
  Write(Folder("one") + "/rig.spf", 0, "cat");  // another name here: case counts
  // This file passes the dialog's extension filter but has no readable header. It is skipped
  // without a message, as the single question expected below shows.
  ASSERT_TRUE(VQ::Test::WriteFileText(dir_.file("one/junk.spf"), "not a preset"));
  auto d = Manager();
  wxArrayString files;
  for (const char* f : {"one/Rig.spf", "one/junk.spf", "one/rig.spf", "two/Rig.spf"}) {
    files.Add(wxString::FromUTF8(dir_.file(f)));
  }
  // One list of files for each of the two presses of Import.
  prompts().files_answers = {files, files};
  // One answer is enough for the first round: the folder starts empty, so one/Rig.spf and
  // one/rig.spf go in unasked and only two/Rig.spf meets a file of its name, the one just
  // imported.
  prompts().message_answers = {wxYES};
  Press(*d, StitchingParametersManageDlg::kImportId);
  EXPECT_EQ(Messages(), std::vector<wxString>{
                            "#0202001 The parameter already exists, would you like to replace it?"});
  EXPECT_EQ(ReadFileText(Preset("Rig")), second);
  EXPECT_TRUE(wxFileName::Exists(wxString::FromUTF8(Preset("rig"))));
  EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(Preset("junk"))));
  EXPECT_EQ(Rows(*d), (std::vector<std::vector<wxString>>{{"Rig", "Normal", "2026-01-04", "bob"},
                                                          {"rig", "Circular", "2026-01-01", "cat"}}));
  // The folder of the first file is remembered, although the last one came from "two".
  EXPECT_EQ(d->GetImportFolder(), wxString::FromUTF8(dir_.file("one")));

  // Again, answering No: nothing replaced.
  prompts().asked.clear();
  prompts().message_answers = {wxNO, wxNO};
  Press(*d, StitchingParametersManageDlg::kImportId);
  // Now both Rig files and rig meet an existing preset, which makes three questions. The junk file
  // still asks nothing.
  EXPECT_EQ(Messages().size(), 3u);
  EXPECT_EQ(ReadFileText(Preset("Rig")), second);
  // If the two files were equal, the checks of Rig's content could not tell a replaced preset from
  // a kept one.
  EXPECT_NE(first, second);
}

TEST_F(Presets, ExportCopiesOutsideThePresetFolderOnly) {
  const std::string content = Write(Preset("Rig"), 1, "ann");
  const std::string out = Folder("out");
  auto d = Manager();
  Select(*d, 0);

  // The target lies in the preset folder, so nothing is written and the export folder stays as it
  // was.
  prompts().save_answers = {wxString::FromUTF8(dir_.file("stitchparam/Copy.spf"))};
  Press(*d, StitchingParametersManageDlg::kExportId);
  EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(Preset("Copy"))));
  EXPECT_EQ(d->GetExportFolder(), "/start/export");
  const auto asked = prompts().Of("save file");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].parent, nullptr);
  EXPECT_EQ(asked[0].text, "Export Parameters");
  // The proposed path is made of the export folder and the name of the selected row.
  EXPECT_EQ(asked[0].caption, "/start/export/Rig.spf");

  // The answer has no extension, and the copy gets .spf added. The export folder follows the
  // chosen target.
  prompts().save_answers = {wxString::FromUTF8(out + "/Rig")};
  Press(*d, StitchingParametersManageDlg::kExportId);
  EXPECT_EQ(ReadFileText(out + "/Rig.spf"), content);
  EXPECT_EQ(d->GetExportFolder(), wxString::FromUTF8(out));

  // An existing file is replaced only after Yes.
  ASSERT_TRUE(VQ::Test::WriteFileText(out + "/Old.spf", "keep"));
  prompts().save_answers = {wxString::FromUTF8(out + "/Old.spf")};
  prompts().message_answers = {wxNO};
  Press(*d, StitchingParametersManageDlg::kExportId);
  EXPECT_EQ(ReadFileText(out + "/Old.spf"), "keep");
  // The record was not cleared in this test, so a single message also proves that the two earlier
  // exports, the refused one included, showed none.
  EXPECT_EQ(Messages(),
            std::vector<wxString>{"#0002002 File already exists, would you like to replace it?"});
}

TEST_F(Presets, DeleteAsksAndRemovesFileAndRow) {
  Write(Preset("Rig"), 1, "ann");
  auto d = Manager();
  Select(*d, 0);
  // Anything removed before the answer would show here: after Cancel the row must still be there.
  prompts().message_answers = {wxCANCEL};
  Press(*d, StitchingParametersManageDlg::kDeleteId);
  EXPECT_EQ(d->GetList()->GetItemCount(), 1);
  ASSERT_EQ(Messages(), std::vector<wxString>{"#0203005 Are you sure to delete this parameter? "});
  EXPECT_TRUE(prompts().Of("message")[0].style & wxICON_ERROR);
  prompts().message_answers = {wxOK};
  Press(*d, StitchingParametersManageDlg::kDeleteId);
  EXPECT_EQ(d->GetList()->GetItemCount(), 0);
  EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(Preset("Rig"))));
}

TEST_F(Presets, ExportDeleteAndRenameNeedASelectedRow) {
  Write(Preset("Rig"), 1, "ann");
  auto d = Manager();
  const auto enabled = [&](int id) { return d->FindWindow(id)->IsEnabled(); };
  // The buttons get their state from update events, which normally run when the program is idle.
  // The test asks for them directly, here and again after the selection.
  d->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(enabled(StitchingParametersManageDlg::kImportId));
  // The loop relies on consecutive ids from kExportId to kRenameId, so a new id placed between
  // them is tested as a command that needs a row.
  for (int id = StitchingParametersManageDlg::kExportId;
       id <= StitchingParametersManageDlg::kRenameId; ++id) {
    EXPECT_FALSE(enabled(id)) << id;
  }
  Select(*d, 0);
  d->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  for (int id = StitchingParametersManageDlg::kExportId;
       id <= StitchingParametersManageDlg::kRenameId; ++id) {
    EXPECT_TRUE(enabled(id)) << id;
  }
}

// The context menu offers the buttons' commands, those that need a row only with one.
TEST_F(Presets, TheContextMenuNeedsARowForAllButImport) {
  Write(Preset("Rig"), 1, "ann");
  auto d = Manager();
  std::vector<std::vector<bool>> seen;
  // The state is read while the menu is opening, since the menu belongs to the dialog's handler
  // and the test has no other hold on it.
  d->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
    if (wxMenu* menu = e.GetMenu()) {
      std::vector<bool> enabled;
      for (int id = StitchingParametersManageDlg::kImportId;
           id <= StitchingParametersManageDlg::kRenameId; ++id) {
        enabled.push_back(menu->IsEnabled(id));
      }
      seen.push_back(enabled);
    }
    e.Skip();
  });
  const auto open_menu = [&] {
    const std::size_t before = seen.size();
    // An open menu holds up ProcessEvent until it is closed, so the Escape is arranged beforehand.
    // It waits for a new entry in seen, because a key sent too early would reach the dialog and
    // close it.
    VQ::Test::DoWhen close([&] { return seen.size() > before; }, [] {
      wxUIActionSimulator keys;
      keys.Char(WXK_ESCAPE);
    });
    // wxDefaultPosition marks a request that came from the keyboard and not from a click at some
    // point.
    wxContextMenuEvent request(wxEVT_CONTEXT_MENU, d->GetId(), wxDefaultPosition);
    request.SetEventObject(d.get());
    d->GetEventHandler()->ProcessEvent(request);
    EXPECT_TRUE(close.done());
  };
  // Both menus are opened while the dialog is modal, first with no row selected and then with row
  // 0 selected.
  VQ::Test::WhenModal<StitchingParametersManageDlg> when([&](StitchingParametersManageDlg& dlg) {
    open_menu();
    Select(dlg, 0);
    open_menu();
    dlg.EndModal(wxID_CANCEL);
  });
  d->ShowModal();
  EXPECT_TRUE(when.done());
  // The four flags run from kImportId to kRenameId: first Import alone, then all of them.
  EXPECT_EQ(seen, (std::vector<std::vector<bool>>{{true, false, false, false},
                                                  {true, true, true, true}}));
}

// Runs the save-name dialog over the same preset folder, so a name can meet a preset that is
// already there.
class SaveName : public Presets {
 protected:
  // ShowModal does not return until the dialog ends, so the steps are handed over before it. They
  // have to end the dialog themselves, and done() tells whether they ran.
  int Run(SaveStitchingParametersDlg& dialog, std::function<void(SaveStitchingParametersDlg&)> steps) {
    VQ::Test::WhenModal<SaveStitchingParametersDlg> when(std::move(steps));
    const int result = dialog.ShowModal();
    EXPECT_TRUE(when.done());
    return result;
  }
};

TEST_F(SaveName, ATypedNameKeepsFolderAndExtension) {
  SaveStitchingParametersDlg dialog(frame(), wxString::FromUTF8(Preset("Proposed")),
                                    "Save Stitching Parameters");
  wxString shown;
  const int result = Run(dialog, [&](SaveStitchingParametersDlg& d) {
    shown = d.GetNameField()->GetValue();
    VQ::Test::ClearBox(d.GetNameField());
    VQ::Test::Click(d.FindWindow(wxID_OK));  // empty: nothing happens
    EXPECT_TRUE(d.IsModal());
    // The filter drops the colon and the dot as they are typed, so " My:Rig.v2 " becomes " MyRigv2
    // ". The blanks at both ends stay, unlike in the manager's rename, which trims them.
    VQ::Test::Type(d.GetNameField(), " My:Rig.v2 ");
    VQ::Test::Click(d.FindWindow(wxID_OK));
  });
  EXPECT_EQ(result, wxID_OK);
  EXPECT_EQ(shown, "Proposed");
  EXPECT_EQ(dialog.GetPath(), wxString::FromUTF8(Preset(" MyRigv2 ")));
  // The empty name was passed over in silence too, not just the good one.
  EXPECT_TRUE(prompts().asked.empty());
}

TEST_F(SaveName, ATakenNameIsReplacedOnlyAfterYesAndAPastedPathIsRefused) {
  Write(Preset("Taken"), 1, "ann");
  SaveStitchingParametersDlg dialog(frame(), wxString::FromUTF8(Preset("New")), "Save");
  const int result = Run(dialog, [&](SaveStitchingParametersDlg& d) {
    d.GetNameField()->ChangeValue("../escape");  // pasted: the filter never saw it
    VQ::Test::Click(d.FindWindow(wxID_OK));
    EXPECT_TRUE(d.IsModal());
    d.GetNameField()->ChangeValue("Taken");
    // One answer for each of the next two clicks: the first keeps the dialog open with the name
    // still in the field, the second accepts it.
    prompts().message_answers = {wxNO, wxYES};
    VQ::Test::Click(d.FindWindow(wxID_OK));
    EXPECT_TRUE(d.IsModal()) << "No keeps the dialog open";
    EXPECT_EQ(d.GetNameField()->GetValue(), "Taken");
    VQ::Test::Click(d.FindWindow(wxID_OK));
  });
  EXPECT_EQ(result, wxID_OK);
  EXPECT_EQ(dialog.GetPath(), wxString::FromUTF8(Preset("Taken")));
  // The pasted path is refused before the question of replacing comes up, and a second try with
  // the same name asks again.
  EXPECT_EQ(Messages(), (std::vector<wxString>{
                            "#0002001 Invalid file name or path.",
                            "#0202001 The parameter already exists, would you like to replace it?",
                            "#0202001 The parameter already exists, would you like to replace it?"}));
}

}  // namespace
