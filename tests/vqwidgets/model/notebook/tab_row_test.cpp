/*
 * Checks a tab row model against a fake view that records events, repaints, menus and drags. A
 * fixture pairs one model with one view, and a row built with tabs starts with captions A, B, C
 * and so on and the first tab selected. The tables run an action on a fresh fixture and compare
 * the outcome, while the single tests follow longer sequences. Geometry checks rest on the view's
 * sizes, by default 50-pixel tabs from x = 6 in a 400-pixel row. Events pile up in the view until
 * TakeEvents empties them, so some tests call it to drop those of the setup.
 */
#include "vqwidgets/model/notebook/tab_row.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_tab_row.h"

namespace {

using VQ::Widgets::TabDropResult;
using VQ::Widgets::TabNotification;
using VQ::Widgets::TabPoint;
using VQ::Widgets::vqNBButtonState;
using VQ::Widgets::vqNBHit;
using VQ::Widgets::Testing::TabRowFixture;

// --- Selection, history and notifications -------------------------------------------------

struct SelectionCase {
  const char* name;
  int tabs;
  // Runs on a fixture that already holds the given number of tabs; the checks follow once it
  // returns.
  std::function<void(TabRowFixture&)> act;
  int selection;
  // Space-separated events in order, each as kind(tab,other). For "changing" the second number is
  // the selection being left; for "changed", "closing" and "closed" it is -1.
  const char* events;
  // Most recent first and without duplicates. Selecting puts the new tab in front and keeps the
  // old one behind it, so 0 then 1 gives {1, 0}.
  std::vector<int> history;
};

// Answering true cancels the notified step. Only the question before a selection is refused, so
// the other notifications pass.
bool VetoChanging(TabNotification kind, int) { return kind == TabNotification::kChanging; }

// History starts empty even though tab 0 is selected: the initial selection is recorded only when
// another one replaces it or it is selected again.
const SelectionCase kSelection[] = {
    {"FirstAddSelectsWithoutNotifying", 0,
     [](TabRowFixture& f) { f.model.AddPage("A"); }, 0, "", {}},
    {"LaterAddsKeepTheSelection", 0,
     [](TabRowFixture& f) {
       // Only the first tab of an empty row becomes selected by itself; B and C leave the
       // selection at 0.
       f.model.AddPage("A");
       f.model.AddPage("B");
       f.model.AddPage("C");
     },
     0, "", {}},
    {"InsertSelectedAtZeroKeepsTheOldTabNowAtThree", 4,
     [](TabRowFixture& f) {
       // SetSelection(2) makes the history {2, 0}. Inserting at 0 moves both tabs up by one,
       // giving {3, 1}, and the request to select the new tab loses to the shifted selection.
       f.model.SetSelection(2);
       f.view.TakeEvents();
       f.model.InsertPage(0, "N", true, -1);
     },
     3, "", {3, 1}},
    {"InsertSelectedAfterTheSelectionTakesIt", 3,
     [](TabRowFixture& f) { f.model.InsertPage(3, "N", true, -1); }, 3, "", {0}},
    {"SelectingSendsChangingThenChanged", 3,
     [](TabRowFixture& f) { f.model.SetSelection(1); }, 1, "changing(1,0) changed(1,-1)", {1, 0}},
    {"SelectingTheSelectedTabNotifiesAgain", 3,
     [](TabRowFixture& f) {
       // The second call finds tab 1 selected already and still sends both events, with 1 as old
       // and new. The history stays {1, 0} because an entry is not repeated.
       f.model.SetSelection(1);
       f.view.TakeEvents();
       f.model.SetSelection(1);
     },
     1, "changing(1,1) changed(1,-1)", {1, 0}},
    {"ChangeSelectionSendsNothing", 3, [](TabRowFixture& f) { f.model.ChangeSelection(2); }, 2,
     "", {2, 0}},
    {"OutOfRangeIsIgnored", 3,
     [](TabRowFixture& f) {
       // Three tabs have the indices 0 to 2, so 3 is the first one past the end. Neither call
       // sends an event or touches the history.
       f.model.SetSelection(3);
       f.model.SetSelection(-1);
     },
     0, "", {}},
    {"DisabledTabIsRefusedAmongOthers", 3,
     [](TabRowFixture& f) {
       // The refusal comes before any notification, so not even "changing" is sent.
       f.model.EnablePage(2, false);
       f.model.SetSelection(2);
     },
     0, "", {}},
    {"DisabledTabIsSelectableWhenAlone", 1,
     [](TabRowFixture& f) {
       // With a single tab there is no other choice, so its disabled state does not block the
       // selection, and both events arrive as usual.
       f.model.EnablePage(0, false);
       f.model.SetSelection(0);
     },
     0, "changing(0,0) changed(0,-1)", {0}},
    {"ForcedSelectionTakesADisabledTab", 3,
     [](TabRowFixture& f) {
       // Same setup as the refused case above; the forcing flag alone makes the disabled tab
       // selectable.
       f.model.EnablePage(2, false);
       f.model.ForceSelection(true);
       f.model.SetSelection(2);
     },
     2, "changing(2,0) changed(2,-1)", {2, 0}},
    {"VetoKeepsTheSelection", 3,
     [](TabRowFixture& f) {
       // The veto stops the sequence after "changing": no "changed" follows, and the selection and
       // history stay as they were.
       f.view.veto = VetoChanging;
       f.model.SetSelection(2);
     },
     0, "changing(2,0)", {}},
    {"VetoedRowSelectionStaysOutOfTheHistory", 3,
     [](TabRowFixture& f) {
       // SelectTab is a second way into the selection and must obey the veto too. A refused tab
       // left in the history could later be chosen when the selected one is deleted.
       f.view.veto = VetoChanging;
       f.model.SelectTab(2);
     },
     0, "changing(2,0)", {}},
    {"DeletingTheSelectedTabSelectsTheHistoryFront", 4,
     [](TabRowFixture& f) {
       // History grows to {3, 2, 0}. Deleting 3 drops its entry, then the front entry 2 becomes
       // the selection and is taken out, which leaves {0}. The replacement is silent: only the
       // closing events are sent.
       f.model.ChangeSelection(2);
       f.model.ChangeSelection(3);
       f.model.DeletePage(3);
     },
     2, "closing(3,-1) closed(3,-1)", {0}},
    {"DeletingTheSelectedTabWithoutHistorySelectsZero", 3,
     [](TabRowFixture& f) { f.model.DeletePage(0); }, 0, "closing(0,-1) closed(0,-1)", {}},
    {"DeletingBeforeTheSelectionShiftsIt", 4,
     [](TabRowFixture& f) {
       // The selected tab D moves from 3 to 2 when B goes, and its history entry moves with it,
       // from {3, 0} to {2, 0}.
       f.model.ChangeSelection(3);
       f.model.DeletePage(1);
     },
     2, "closing(1,-1) closed(1,-1)", {2, 0}},
    {"VetoedCloseKeepsTheTab", 3,
     [](TabRowFixture& f) {
       // Refusing "closing" leaves the tab in place, so "closed" must not follow.
       f.view.veto = [](TabNotification kind, int) { return kind == TabNotification::kClosing; };
       f.model.DeletePage(0);
     },
     0, "closing(0,-1)", {}},
    // A never-selected tab left of history entries is removed, then the selected tab: the
    // history must still name the tab selected before (D, now at 2), not a neighbour of it.
    {"StaleHistoryCannotSelectAWrongTab", 5,
     [](TabRowFixture& f) {
       // History is {4, 3, 0} after the two selections. Deleting 1 renumbers it to {3, 2, 0};
       // deleting 3 then leaves {2, 0}, so 2 is selected and {0} remains. Without the renumbering
       // the stale entries would name other tabs.
       f.model.ChangeSelection(3);
       f.model.ChangeSelection(4);
       f.model.DeletePage(1);
       f.model.DeletePage(3);
     },
     2, "closing(1,-1) closed(1,-1) closing(3,-1) closed(3,-1)", {0}},
    // The new selection taken from the history leaves it, but no tab went away with it, so
    // the entries above it keep their numbers (E stays at 3).
    {"NewSelectionLeavesTheHistoryUnrenumbered", 5,
     [](TabRowFixture& f) {
       // History becomes {3, 1, 4, 0}. Deleting tab 3 turns it into {1, 3, 0}, as E slides from 4
       // to 3. Taking 1 as the selection leaves {3, 0}; lowering the numbers a second time would
       // give 2 for E.
       f.model.ChangeSelection(4);
       f.model.ChangeSelection(1);
       f.model.ChangeSelection(3);
       f.model.DeletePage(3);
     },
     1, "closing(3,-1) closed(3,-1)", {3, 0}},
    // An insertion before remembered tabs renumbers them as well.
    {"InsertRenumbersTheHistory", 3,
     [](TabRowFixture& f) {
       // History {1, 2, 0} becomes {2, 3, 1} through the insertion at 0. Deleting 2 drops the
       // front and lowers 3 to 2, so the old tab C is selected at 2 and {1} remains.
       f.model.ChangeSelection(2);
       f.model.ChangeSelection(1);
       f.model.InsertPage(0, "N", false, -1);
       f.model.DeletePage(2);
     },
     2, "closing(2,-1) closed(2,-1)", {1}},
    {"AdjacentForwardWrapsToTheFirst", 3,
     [](TabRowFixture& f) {
       // Tab 0 is already in the history as {2, 0}; selecting it again moves it to the front, {0,
       // 2}, instead of adding a second entry.
       f.model.ChangeSelection(2);
       f.view.TakeEvents();
       f.model.SelectAdjacentPage(true);
     },
     0, "changing(0,2) changed(0,-1)", {0, 2}},
    {"AdjacentBackwardWrapsToTheLast", 3,
     [](TabRowFixture& f) { f.model.SelectAdjacentPage(false); }, 2,
     "changing(2,0) changed(2,-1)", {2, 0}},
};

// Takes its parameter from the table above, so a new rule needs only a new row.
class TabRowSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(TabRowSelection, FollowsTheRules) {
  const SelectionCase& c = GetParam();
  // Each case builds its own row, so no selection, history or event carries over to the next.
  TabRowFixture f(c.tabs);
  c.act(f);
  EXPECT_EQ(f.model.GetSelection(), c.selection);
  // Read once after the action: taking the events also empties the record.
  EXPECT_EQ(f.view.TakeEvents(), c.events);
  EXPECT_EQ(f.model.History(), c.history);
}

// The case name becomes part of the test name. GoogleTest wants such names unique and made of
// letters and digits, so the rows in the table must keep to that.
INSTANTIATE_TEST_SUITE_P(All, TabRowSelection, ::testing::ValuesIn(kSelection),
                         [](const auto& i) { return std::string(i.param.name); });

// With forcing on, deleting the selected tab selects its replacement through the notifying path.
// Its "changing" and "changed" fall between "closing" and "closed", and the flag is cleared
// afterwards. The old number in changing(0,0) shows that the replacement was already in place when
// the notification was sent.
TEST(TabRowModel, RemovalEndsTheForcedSelectionWithANotifiedSelect) {
  TabRowFixture f(3);
  f.model.ChangeSelection(1);
  f.model.ForceSelection(true);
  f.model.DeletePage(1);
  EXPECT_EQ(f.view.TakeEvents(), "closing(1,-1) changing(0,0) changed(0,-1) closed(1,-1)");
  EXPECT_FALSE(f.model.IsForcingSelection());
}

TEST(TabRowModel, ChangedArrivesWithTheNewSelectionInPlace) {
  TabRowFixture f(3);
  // No selection can be -2, since -1 already means none, so a hook that never ran would fail the
  // check.
  int seen = -2;
  // The hook sees every kind of notification, so it can look into the model at the moment
  // "changed" is sent. Returning false lets the selection go on.
  f.view.veto = [&](TabNotification kind, int) {
    if (kind == TabNotification::kChanged) seen = f.model.GetSelection();
    return false;
  };
  f.model.SetSelection(2);
  EXPECT_EQ(seen, 2);
}

// --- Insert, delete, move -----------------------------------------------------------------

struct IndexCase {
  const char* name;
  // Selected silently before the action; the row then has five tabs, ABCDE.
  int selected;
  std::function<void(TabRowFixture&)> act;
  // The one-letter captions joined in row order, which shows both the order and the number of
  // tabs.
  const char* captions;
  int selection;
};

// A tab keeps its selection while others shift around it, but MovePage selects the tab it moved.
// In MoveLeft the selection goes from 4 to 1, where D lands, and in MovePastTheEndGoesLast from 0
// to 4 with B.
const IndexCase kIndex[] = {
    {"AddAppends", 0, [](TabRowFixture& f) { f.model.AddPage("N"); }, "ABCDEN", 0},
    {"InsertAtZero", 0, [](TabRowFixture& f) { f.model.InsertPage(0, "N", false, -1); },
     "NABCDE", 1},
    {"InsertPastTheEndIsClamped", 1, [](TabRowFixture& f) { f.model.InsertPage(99, "N", false, -1); },
     "ABCDEN", 1},
    {"InsertAtTheSelectionShiftsIt", 2,
     [](TabRowFixture& f) { f.model.InsertPage(2, "N", true, -1); }, "ABNCDE", 3},
    {"InsertAfterTheSelectionLeavesIt", 2,
     [](TabRowFixture& f) { f.model.InsertPage(3, "N", false, -1); }, "ABCNDE", 2},
    {"DeleteTheLast", 0, [](TabRowFixture& f) { f.model.DeletePage(4); }, "ABCD", 0},
    {"DeleteOutOfRange", 0, [](TabRowFixture& f) { f.model.DeletePage(5); }, "ABCDE", 0},
    {"RemoveAfterTheSelection", 1, [](TabRowFixture& f) { EXPECT_TRUE(f.model.RemovePage(3)); },
     "ABCE", 1},
    {"RemoveOutOfRangeAnswersFalse", 1,
     [](TabRowFixture& f) { EXPECT_FALSE(f.model.RemovePage(7)); }, "ABCDE", 1},
    {"MoveRight", 0, [](TabRowFixture& f) { f.model.MovePage(0, 3); }, "BCDAE", 3},
    {"MoveLeft", 4, [](TabRowFixture& f) { f.model.MovePage(3, 1); }, "ADBCE", 1},
    {"MoveOntoItselfDoesNothing", 2, [](TabRowFixture& f) { f.model.MovePage(2, 2); }, "ABCDE", 2},
    {"MovePastTheEndGoesLast", 0, [](TabRowFixture& f) { f.model.MovePage(1, 5); }, "ACDEB", 4},
    {"DeleteAll", 2, [](TabRowFixture& f) { EXPECT_TRUE(f.model.DeleteAllPages()); }, "", -1},
};

class TabRowIndex : public ::testing::TestWithParam<IndexCase> {};

// Captions and selection are compared together, since an index that stays right while the tabs
// move under it would select another tab.
TEST_P(TabRowIndex, MovesTabsAndSelection) {
  const IndexCase& c = GetParam();
  TabRowFixture f(5);
  f.model.ChangeSelection(c.selected);
  c.act(f);
  EXPECT_EQ(f.Captions(), c.captions);
  EXPECT_EQ(f.model.GetSelection(), c.selection);
}

INSTANTIATE_TEST_SUITE_P(All, TabRowIndex, ::testing::ValuesIn(kIndex),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TabRowModel, MoveCopiesTheWholeRecordAndRestartsTheHistory) {
  TabRowFixture f(4);
  f.model.ChangeSelection(2);
  // Values that differ from a new tab's defaults, so a field lost in the move would show up.
  f.model.Record(0).angle = 15;
  f.model.Record(0).image_index = 3;
  f.model.Record(0).enabled = false;
  f.model.Record(0).colour = VQ::Widgets::Rgb{1, 2, 3};
  // Clears the events of the setup; the empty check after the move then shows that moving notifies
  // nobody, although the selection changes.
  f.view.TakeEvents();
  f.model.MovePage(0, 2);
  const auto& moved = f.model.Record(2);
  EXPECT_EQ(moved.caption, "A");
  EXPECT_EQ(moved.angle, 15);
  EXPECT_EQ(moved.image_index, 3);
  EXPECT_FALSE(moved.enabled);
  EXPECT_EQ(*moved.colour, (VQ::Widgets::Rgb{1, 2, 3}));
  // Was {2, 0} before the move. The old numbers are dropped rather than renumbered, and only the
  // moved tab's new position remains.
  EXPECT_EQ(f.model.History(), std::vector<int>{2});
  EXPECT_EQ(f.view.TakeEvents(), "");
  // One freeze and one thaw: they must pair up, or the view would stay frozen.
  EXPECT_EQ(f.view.freezes, 1);
  EXPECT_EQ(f.view.thaws, 1);
}

TEST(TabRowModel, DeleteAllOnAnEmptyRowAnswersFalse) {
  TabRowFixture f(0);
  // False means there was nothing to delete, not that deleting failed.
  EXPECT_FALSE(f.model.DeleteAllPages());
  TabRowFixture g(3);
  // Scrolls the row first, so that the reset of the first visible tab to 0 can be seen.
  g.model.SetFirstVisible(2);
  EXPECT_TRUE(g.model.DeleteAllPages());
  EXPECT_EQ(g.model.GetFirstVisible(), 0);
  EXPECT_TRUE(g.model.History().empty());
  EXPECT_EQ(g.view.clears, 1);
  // Deleting all tabs at once sends no closing events for the single tabs.
  EXPECT_EQ(g.view.TakeEvents(), "");
}

// Setters ignore a bad index, and getters answer a neutral value: -1 for no image, enabled for the
// state. SetPageText reports the refusal, and with two tabs index 2 is the first bad one.
TEST(TabRowModel, PageAttributesOutOfRange) {
  TabRowFixture f(2);
  f.model.SetPageImageIndex(5, 1);
  f.model.EnablePage(-1, false);
  EXPECT_EQ(f.model.GetPageImageIndex(5), -1);
  EXPECT_TRUE(f.model.IsPageEnabled(5));
  EXPECT_FALSE(f.model.SetPageText(2, "x"));
  EXPECT_TRUE(f.model.SetPageText(1, "Photo 2"));
  EXPECT_EQ(f.model.GetPageText(1), "Photo 2");
  // Index 4 has no tab and must do no harm beside the valid 1.
  f.model.SetHighlightedPages({1, 4});
  EXPECT_TRUE(f.model.IsPageHighlighted(1));
  EXPECT_FALSE(f.model.IsPageHighlighted(0));
  f.model.ClearHighlightedPages();
  EXPECT_FALSE(f.model.IsPageHighlighted(1));
}

// --- Scrolling ------------------------------------------------------------------------------

// Seven 50-pixel tabs fit the 400-pixel row (37 pixels kept for the buttons).
TEST(TabRowScroll, SelectingAHiddenTabScrollsItIn) {
  // 400 less 37 for the buttons and 6 for the left margin leaves 357 pixels, room for seven tabs
  // of 50: 0 to 6.
  TabRowFixture f(12);
  EXPECT_EQ(f.model.GetLastDrawnTab(), 6);
  EXPECT_EQ(f.model.GetDrawnTabCount(), 7);
  EXPECT_FALSE(f.model.Record(7).IsDrawn());
  f.model.ChangeSelection(9);
  // The row scrolls only as far as needed: seven tabs ending at 9 start at 3.
  EXPECT_EQ(f.model.GetFirstVisible(), 3);
  // Brings the drawn positions up to date, which the on-screen checks below depend on.
  f.view.Settle();
  EXPECT_TRUE(f.model.IsPageOnScreen(9));
  EXPECT_FALSE(f.model.IsPageOnScreen(2));
  EXPECT_TRUE(f.model.CanScrollLeft());
  f.model.ChangeSelection(1);
  // A tab hidden on the left becomes the first visible one.
  EXPECT_EQ(f.model.GetFirstVisible(), 1);
}

TEST(TabRowScroll, ArrowsScrollOnlyWhenPressed) {
  TabRowFixture f(12);
  // The arrow has not been pressed yet, so this call must change nothing.
  f.model.ScrollRight();
  EXPECT_EQ(f.model.GetFirstVisible(), 0);
  f.model.SetButtonState(vqNBHit::kRightArrow, vqNBButtonState::kPressed);
  f.model.ScrollRight();
  EXPECT_EQ(f.model.GetFirstVisible(), 1);
  // A scroll uses up the press: the state falls back to hover, so the next step needs a new press.
  EXPECT_EQ(f.model.ButtonState(vqNBHit::kRightArrow), vqNBButtonState::kHover);
  f.model.SetButtonState(vqNBHit::kLeftArrow, vqNBButtonState::kPressed);
  f.model.ScrollLeft();
  EXPECT_EQ(f.model.GetFirstVisible(), 0);
  // At the left end nothing changes, the pressed look stays.
  f.model.SetButtonState(vqNBHit::kLeftArrow, vqNBButtonState::kPressed);
  f.model.ScrollLeft();
  EXPECT_EQ(f.model.GetFirstVisible(), 0);
  EXPECT_EQ(f.model.ButtonState(vqNBHit::kLeftArrow), vqNBButtonState::kPressed);
}

TEST(TabRowScroll, RightArrowStopsOnceTheLastTabIsDrawn) {
  TabRowFixture f(9);
  // Five presses, but only two can scroll: with nine tabs and room for seven, starting at 2
  // already shows 2 to 8. Settling after each step lets the next one see which tab was drawn last.
  for (int i = 0; i < 5; ++i) {
    f.model.SetButtonState(vqNBHit::kRightArrow, vqNBButtonState::kPressed);
    f.model.ScrollRight();
    f.view.Settle();
  }
  EXPECT_EQ(f.model.GetFirstVisible(), 2);
  EXPECT_EQ(f.model.GetLastDrawnTab(), 8);
}

TEST(TabRowScroll, GrowingScrollsBackAsFarAsTheSelectionFits) {
  TabRowFixture f(12);
  f.model.ChangeSelection(9);
  f.view.Settle();
  ASSERT_EQ(f.model.GetFirstVisible(), 3);
  f.view.client_width = 500;  // nine tabs fit
  f.model.Resized();
  // 500 - 37 - 6 leaves 457 pixels, nine tabs. Starting at 0 would end at 8 and hide the selected
  // 9, so the row stops at 1.
  EXPECT_EQ(f.model.GetFirstVisible(), 1);
  f.view.client_width = 1000;
  f.model.Resized();
  // All twelve tabs fit now, so nothing needs to stay scrolled out.
  EXPECT_EQ(f.model.GetFirstVisible(), 0);
}

// A style that fits fewer tabs must still show the selection, although the positions of the
// last paint (in the old style) had it on screen.
TEST(TabRowScroll, StyleChangeBringsTheSelectionIntoTheNewLayout) {
  TabRowFixture f(12);
  f.model.ChangeSelection(6);
  f.view.Settle();
  ASSERT_EQ(f.model.GetFirstVisible(), 0);
  f.view.tab_width = 100;  // the new style's tabs are wider: three fit
  f.view.TakeEvents();
  f.model.StyleChanged();
  EXPECT_EQ(f.view.TakeEvents(), "");
  // Three tabs of 100 pixels fit in 357, so 4, 5 and 6 are shown, with the selection last.
  EXPECT_EQ(f.model.GetFirstVisible(), 4);
  f.view.Settle();
  EXPECT_TRUE(f.model.IsPageOnScreen(6));
}

TEST(TabRowScroll, RemovingTheLastVisibleTabKeepsTheRowDrawable) {
  TabRowFixture f(12);
  f.model.ChangeSelection(11);
  // Only the last tab is visible, so deleting it leaves the first visible index one past the end
  // unless it is pulled back.
  f.model.SetFirstVisible(11);
  f.model.DeletePage(11);
  EXPECT_LT(f.model.GetFirstVisible(), f.model.GetPageCount());
}

// --- Hit test ---------------------------------------------------------------------------------

struct HitCase {
  const char* name;
  long style;
  TabPoint point;
  vqNBHit hit;
  // -1 for every part of the row that is not a tab.
  int tab;
};

// Row 400 wide, tabs 50 wide from x = 6, y 4 to 31.
const HitCase kHits[] = {
    {"TabByRectangle", vqNB_FIREFOX2, {60, 10}, vqNBHit::kTab, 1},
    {"FirstTabLeftEdge", vqNB_FIREFOX2, {6, 4}, vqNBHit::kTab, 0},
    {"LeftOfTheFirstTab", vqNB_FIREFOX2, {5, 10}, vqNBHit::kNothing, -1},
    {"BelowTheTabs", vqNB_FIREFOX2, {60, 31}, vqNBHit::kNothing, -1},
    {"CloseButton", vqNB_FIREFOX2, {378, 8}, vqNBHit::kCloseButton, -1},
    {"RightArrow", vqNB_FIREFOX2, {362, 23}, vqNBHit::kRightArrow, -1},
    {"LeftArrow", vqNB_FIREFOX2, {346, 8}, vqNBHit::kLeftArrow, -1},
    {"HiddenCloseMovesTheArrows", vqNB_CREATE_STYLE, {378, 8}, vqNBHit::kRightArrow, -1},
    {"HiddenCloseIsNeverHit", vqNB_CREATE_STYLE, {401, 8}, vqNBHit::kNothing, -1},
    {"HiddenArrowsAnswerNothing", vqNB_FIREFOX2 | vqNB_HIDE_ARROWS, {362, 10}, vqNBHit::kNothing, -1},
    // The hidden arrows' squares still answer nothing, also over the tab under them.
    {"HiddenArrowSquareCoversTheTabUnderIt", vqNB_FIREFOX2 | vqNB_HIDE_ARROWS, {350, 10},
     vqNBHit::kNothing, -1},
    {"TabBesideTheHiddenArrows", vqNB_FIREFOX2 | vqNB_HIDE_ARROWS, {340, 10}, vqNBHit::kTab, 6},
    {"TabListReplacesTheRightArrow", vqNB_FIREFOX2 | vqNB_TAB_LIST_BUTTON, {362, 10},
     vqNBHit::kTabListButton, -1},
    {"TabListEvenWithHiddenArrows", vqNB_FIREFOX2 | vqNB_TAB_LIST_BUTTON | vqNB_HIDE_ARROWS,
     {362, 10}, vqNBHit::kTabListButton, -1},
    {"UndrawnTabIsNotHit", vqNB_VC71, {320, 10}, vqNBHit::kNothing, -1},
};

class TabRowHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(TabRowHit, Answers) {
  const HitCase& c = GetParam();
  TabRowFixture f(8, c.style);
  f.view.Paint();
  // Neither a tab index nor -1, so the check also shows that HitTest writes the index when no tab
  // is hit.
  int tab = -7;
  EXPECT_EQ(f.model.HitTest(c.point, &tab), c.hit);
  EXPECT_EQ(tab, c.tab);
}

INSTANTIATE_TEST_SUITE_P(All, TabRowHit, ::testing::ValuesIn(kHits),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TabRowHitTest, EmptyRowHitsNothing) {
  TabRowFixture f(0, vqNB_FIREFOX2);
  int tab = 3;
  // The point lies on the close button of a filled row; without tabs even the buttons do not
  // answer, and the index is reset from 3 to -1.
  EXPECT_EQ(f.model.HitTest({378, 8}, &tab), vqNBHit::kNothing);
  EXPECT_EQ(tab, -1);
}

TEST(TabRowHitTest, ActiveTabCloseIsHitOnTheSelectedTabOnly) {
  TabRowFixture f(3, vqNB_FIREFOX2 | vqNB_CLOSE_ON_ACTIVE_TAB);
  f.view.Paint();
  // Both tabs get a close square, but tab 0 is the selected one. The same kind of point inside tab
  // 1's square counts as a plain tab hit.
  f.model.Record(0).close_rect = {30, 8, 14, 13};
  f.model.Record(1).close_rect = {80, 8, 14, 13};
  int tab = -1;
  VQ::Widgets::vqTabRecord record;
  // The optional third argument receives the record of the tab that was hit.
  EXPECT_EQ(f.model.HitTest({31, 9}, &tab, &record), vqNBHit::kActiveTabClose);
  EXPECT_EQ(tab, 0);
  EXPECT_EQ(record.caption, "A");
  EXPECT_EQ(f.model.HitTest({81, 9}, &tab), vqNBHit::kTab);
  EXPECT_EQ(tab, 1);
}

// Two overlapping slanted shapes: the later tab wins the overlap, the selected one always.
TEST(TabRowHitTest, SlantedTabsHitByShape) {
  TabRowFixture f(3, vqNB_VC8);
  // Selects a tab away from the overlap first, so that the order of the tabs alone decides between
  // 0 and 1.
  f.model.ChangeSelection(2);
  f.view.Paint();
  const auto shape = [](int x) {
    const auto p = VQ::Widgets::VC8Outline(x, 40, 27, 1, false);
    return std::vector<TabPoint>(p.begin(), p.end());
  };
  f.model.Record(0).shape = shape(6);
  f.model.Record(1).shape = shape(56);
  f.model.Record(2).shape = shape(106);
  // Rectangles claim nothing for this style.
  for (int i = 0; i < 3; ++i) f.model.Record(i).size = {1, 1};
  int tab = -1;
  // The overlap of tabs 0 and 1 lies at x 58..69 near the page edge.
  EXPECT_EQ(f.model.HitTest({62, 22}, &tab), vqNBHit::kTab);
  EXPECT_EQ(tab, 1);
  // Now tab 0 is selected and wins the same point that tab 1 won before.
  f.model.ChangeSelection(0);
  EXPECT_EQ(f.model.HitTest({62, 22}, &tab), vqNBHit::kTab);
  EXPECT_EQ(tab, 0);
  // Above the slanted edge of tab 1 lies only tab 0's upright side.
  EXPECT_EQ(f.model.HitTest({60, 8}, &tab), vqNBHit::kTab);
  EXPECT_EQ(tab, 0);
  EXPECT_EQ(f.model.HitTest({150, 2}, &tab), vqNBHit::kNothing);
}

// --- Mouse ------------------------------------------------------------------------------------

TEST(TabRowMouse, LeftDownSelectsAnEnabledTab) {
  TabRowFixture f(4);
  f.model.EnablePage(2, false);
  f.view.Paint();
  EXPECT_FALSE(f.model.OnLeftDown({60, 10}));
  EXPECT_EQ(f.model.GetSelection(), 1);
  EXPECT_EQ(f.view.TakeEvents(), "changing(1,0) changed(1,-1)");
  // Tab 2 spans x 106 to 155 and is disabled: the press is still remembered as one on a tab, but
  // the selection stays.
  f.model.OnLeftDown({110, 10});
  EXPECT_EQ(f.model.GetSelection(), 1);
  EXPECT_EQ(f.model.PressedPart(), vqNBHit::kTab);
}

TEST(TabRowMouse, CloseButtonDeletesTheSelectionOnRelease) {
  TabRowFixture f(3, vqNB_FIREFOX2);
  f.model.ChangeSelection(1);
  f.view.Paint();
  // The press only changes the button's look; the selected tab B is deleted on release.
  f.model.OnLeftDown({380, 10});
  EXPECT_EQ(f.model.ButtonState(vqNBHit::kCloseButton), vqNBButtonState::kPressed);
  EXPECT_EQ(f.view.buttons, std::vector<vqNBHit>{vqNBHit::kCloseButton});
  EXPECT_TRUE(f.model.OnLeftUp({380, 10}));
  EXPECT_EQ(f.Captions(), "AC");
  // The pointer is still over the button after the release, hence hover and not normal.
  EXPECT_EQ(f.model.ButtonState(vqNBHit::kCloseButton), vqNBButtonState::kHover);
  // A release without a press there does nothing.
  f.model.OnLeftUp({380, 10});
  EXPECT_EQ(f.Captions(), "AC");
}

TEST(TabRowMouse, ArrowClickScrolls) {
  TabRowFixture f(12, vqNB_FIREFOX2);
  // Twelve tabs overflow the row, so the right arrow has somewhere to scroll to. Press and release
  // on the same arrow make one step.
  f.model.OnLeftDown({362, 10});
  f.model.OnLeftUp({362, 10});
  EXPECT_EQ(f.model.GetFirstVisible(), 1);
  f.view.Settle();
  f.model.OnLeftDown({346, 10});
  f.model.OnLeftUp({346, 10});
  EXPECT_EQ(f.model.GetFirstVisible(), 0);
}

TEST(TabRowMouse, TabListButtonOpensTheMenu) {
  TabRowFixture f(3, vqNB_FIREFOX2 | vqNB_TAB_LIST_BUTTON);
  f.model.OnLeftDown({362, 10});
  f.model.OnLeftUp({362, 10});
  EXPECT_EQ(f.view.menus, 1);
  // Opening the menu resets the button to normal instead of leaving it pressed or hovered.
  EXPECT_EQ(f.model.ButtonState(vqNBHit::kTabListButton), vqNBButtonState::kNormal);
  // The menu choice is a tab index, counted from 0, and selects that tab.
  f.model.OnTabListMenu(2);
  EXPECT_EQ(f.model.GetSelection(), 2);
}

// Hovering repaints the whole row only when the hovered tab changes, and a button only when
// its state changes.
TEST(TabRowMouse, MotionRepaintsOnlyWhatChanged) {
  TabRowFixture f(4, vqNB_FIREFOX2 | vqNB_HOVER_HIGHLIGHT);
  f.view.Paint();
  // Compared as differences, because painting during the setup may already have been counted.
  const int before = f.view.row_repaints;
  f.model.OnMouseMove({10, 10}, false, false);
  EXPECT_EQ(f.model.HoveredTab(), 0);
  EXPECT_EQ(f.model.HoverFlag(), 1);
  f.model.OnMouseMove({20, 10}, false, false);
  f.model.OnMouseMove({30, 10}, false, false);
  // Three moves inside tab 0 cost one repaint, for the entry into the tab.
  EXPECT_EQ(f.view.row_repaints, before + 1);
  f.model.OnMouseMove({60, 10}, false, false);
  EXPECT_EQ(f.view.row_repaints, before + 2);
  EXPECT_TRUE(f.view.buttons.empty());
  f.model.OnMouseMove({380, 10}, false, false);  // onto the close button
  EXPECT_EQ(f.model.HoveredTab(), -1);
  // Leaving the tab for the close button repaints the whole row once, and no separate repaint of
  // the button is recorded.
  EXPECT_EQ(f.view.row_repaints, before + 3);
  f.model.OnMouseMove({381, 10}, false, false);
  EXPECT_TRUE(f.view.buttons.empty());
  f.model.OnMouseMove({362, 10}, false, false);  // close back to normal, right arrow hovered
  EXPECT_EQ(f.view.buttons, (std::vector<vqNBHit>{vqNBHit::kCloseButton, vqNBHit::kRightArrow}));
  EXPECT_EQ(f.view.row_repaints, before + 3);
}

TEST(TabRowMouse, WithoutHoverHighlightNoTabIsHovered) {
  TabRowFixture f(4, vqNB_FIREFOX2);
  f.view.Paint();
  const int before = f.view.row_repaints;
  f.model.OnMouseMove({10, 10}, false, false);
  f.model.OnMouseMove({60, 10}, false, false);
  // Without the style the hovered tab stays -1, so crossing from one tab to another needs no
  // repaint.
  EXPECT_EQ(f.model.HoveredTab(), -1);
  EXPECT_EQ(f.view.row_repaints, before);
}

TEST(TabRowMouse, ButtonHeldElsewhereShowsNormal) {
  TabRowFixture f(4, vqNB_FIREFOX2);
  f.view.Paint();
  f.model.OnLeftDown({380, 10});
  // Still on the pressed close button, which keeps its pressed look while the mouse button is
  // held.
  f.model.OnMouseMove({381, 11}, true, true);
  EXPECT_EQ(f.model.ButtonState(vqNBHit::kCloseButton), vqNBButtonState::kPressed);
  // Held over another button, the pointer neither hovers that one nor keeps the first one pressed.
  f.model.OnMouseMove({362, 11}, true, true);
  EXPECT_EQ(f.model.ButtonState(vqNBHit::kRightArrow), vqNBButtonState::kNormal);
  EXPECT_EQ(f.model.ButtonState(vqNBHit::kCloseButton), vqNBButtonState::kNormal);
}

TEST(TabRowMouse, DisabledTabShowsTheNoEntryCursor) {
  TabRowFixture f(3);
  f.model.EnablePage(1, false);
  f.view.Paint();
  f.model.OnMouseMove({60, 10}, false, false);
  // The cursor follows the tab under the pointer and is restored on the next enabled tab.
  EXPECT_TRUE(f.view.no_entry_cursor);
  f.model.OnMouseMove({10, 10}, false, false);
  EXPECT_FALSE(f.view.no_entry_cursor);
}

TEST(TabRowMouse, DragStartsOnlyWithoutTheNoDragStyle) {
  TabRowFixture f(3);  // created style: no tab drag
  f.view.Paint();
  f.model.OnMouseMove({60, 10}, true, true);
  EXPECT_TRUE(f.view.drags.empty());
  // The model reads the style from the view at each event, so the change applies at once.
  f.view.style = vqNB_FIREFOX2;
  // A plain move starts no drag even where the style allows it.
  f.model.OnMouseMove({60, 10}, false, false);
  EXPECT_TRUE(f.view.drags.empty());
  f.model.OnMouseMove({60, 10}, true, true);
  EXPECT_EQ(f.view.drags, std::vector<int>{1});
}

TEST(TabRowMouse, LeavingResetsHoverAndButtons) {
  TabRowFixture f(3, vqNB_FIREFOX2 | vqNB_HOVER_HIGHLIGHT);
  f.view.Paint();
  f.model.OnMouseMove({10, 10}, false, false);
  const int before = f.view.row_repaints;
  f.model.OnMouseLeave();
  EXPECT_EQ(f.model.HoveredTab(), -1);
  // 1 while a tab is hovered, 2 after the pointer has left the row.
  EXPECT_EQ(f.model.HoverFlag(), 2);
  EXPECT_EQ(f.view.row_repaints, before + 1);
  // Leaving repaints all four parts in a fixed order, including those the pointer never touched.
  EXPECT_EQ(f.view.buttons,
            (std::vector<vqNBHit>{vqNBHit::kCloseButton, vqNBHit::kLeftArrow,
                                  vqNBHit::kRightArrow, vqNBHit::kActiveTabClose}));
}

TEST(TabRowMouse, ClosingClicksFollowTheStyle) {
  TabRowFixture f(4, vqNB_FIREFOX2);
  f.view.Paint();
  // Both clicks hit tab B, but without the closing styles the row stays whole.
  EXPECT_TRUE(f.model.OnMiddleDown({60, 10}));
  EXPECT_FALSE(f.model.OnLeftDClick({60, 10}));
  EXPECT_EQ(f.Captions(), "ABCD");
  f.view.style |= vqNB_MIDDLE_CLICK_CLOSES | vqNB_DOUBLE_CLICK_CLOSES;
  f.model.OnMiddleDown({60, 10});
  EXPECT_EQ(f.Captions(), "ACD");
  f.view.Paint();
  // After B is gone, x = 110 lies on the third tab, which is D.
  f.model.OnLeftDClick({110, 10});
  EXPECT_EQ(f.Captions(), "AC");
  EXPECT_TRUE(f.model.OnLeftDClick({300, 10}));  // nothing there: passed on
}

TEST(TabRowMouse, RightClickSelectsAndAsksForTheMenu) {
  TabRowFixture f(3);
  f.model.EnablePage(2, false);
  f.view.Paint();
  f.model.OnRightDown({60, 10});
  // The menu event carries the clicked tab and then the selection, which are equal once the click
  // has selected the tab.
  EXPECT_EQ(f.view.TakeEvents(), "changing(1,0) changed(1,-1) menu(1,1)");
  f.model.OnRightDown({110, 10});
  // A right click on a disabled tab neither selects nor asks for a menu.
  EXPECT_EQ(f.view.TakeEvents(), "");
  f.view.veto = VetoChanging;
  f.model.OnRightDown({10, 10});
  // A vetoed selection does not hold back the menu: it is asked for tab 0 while 1 stays selected.
  EXPECT_EQ(f.view.TakeEvents(), "changing(0,1) menu(0,1)");
}

// --- Drops ------------------------------------------------------------------------------------

struct DropCase {
  const char* name;
  bool same_bar;
  long target_style;
  // Index in the source row; it may lie outside it.
  int tab;
  TabPoint point;
  // kMove does not prove that a tab moved: a drop on empty space of the same row and a foreign tab
  // refused by the style answer it too.
  TabDropResult result;
  const char* source;  // captions after the drop
  const char* target;
  int target_selection;
};

// Source tabs ABCD, target tabs PQR (selection 0 each); tabs 50 wide from x = 6.
const DropCase kDrops[] = {
    {"WithinOntoATab", true, vqNB_FIREFOX2, 0, {110, 10}, TabDropResult::kMove, "BCAD", "", 2},
    {"WithinOntoEmptySpace", true, vqNB_FIREFOX2, 0, {300, 10}, TabDropResult::kMove, "ABCD", "", 0},
    {"ForeignRefusedWithoutTheAcceptStyle", false, vqNB_FIREFOX2, 1, {60, 10},
     TabDropResult::kMove, "ABCD", "PQR", 0},
    {"ForeignBeforeTheTabUnderThePointer", false, vqNB_FIREFOX2 | vqNB_ACCEPT_FOREIGN_TABS, 1,
     {110, 10}, TabDropResult::kMove, "ACD", "PQBR", 2},
    {"ForeignBeforeTheSelectedTabKeepsTheSelection", false,
     vqNB_FIREFOX2 | vqNB_ACCEPT_FOREIGN_TABS, 1, {10, 10}, TabDropResult::kMove, "ACD", "BPQR", 1},
    {"ForeignOntoEmptySpaceAppends", false, vqNB_FIREFOX2 | vqNB_ACCEPT_FOREIGN_TABS, 3,
     {300, 10}, TabDropResult::kMove, "ABC", "PQRD", 3},
    {"ForgedIndexIsRefused", false, vqNB_FIREFOX2 | vqNB_ACCEPT_FOREIGN_TABS, 9, {60, 10},
     TabDropResult::kNone, "ABCD", "PQR", 0},
};

class TabRowDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(TabRowDrop, MovesTheTab) {
  const DropCase& c = GetParam();
  TabRowFixture source(4, c.target_style);
  TabRowFixture target(0, c.target_style);
  for (const char* caption : {"P", "Q", "R"}) target.model.AddPage(caption);
  source.view.Paint();
  target.view.Paint();
  // For a drop within one row the source is also the receiver, and the target row takes no part.
  TabRowFixture& into = c.same_bar ? source : target;
  EXPECT_EQ(into.model.DropTab(c.point, source.model, c.tab, nullptr), c.result);
  EXPECT_EQ(source.Captions(), c.source);
  // The target row is untouched in a drop within one row, so its empty caption entry is not
  // compared.
  if (!c.same_bar) {
    EXPECT_EQ(target.Captions(), c.target);
  }
  EXPECT_EQ(into.model.GetSelection(), c.target_selection);
}

INSTANTIATE_TEST_SUITE_P(All, TabRowDrop, ::testing::ValuesIn(kDrops),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TabRowDrops, DisabledTabIsCancelled) {
  TabRowFixture source(3, vqNB_FIREFOX2);
  TabRowFixture target(2, vqNB_FIREFOX2 | vqNB_ACCEPT_FOREIGN_TABS);
  source.model.EnablePage(1, false);
  // kCancel sets a disabled tab apart from a bad index or a vetoed close, which answer kNone.
  EXPECT_EQ(target.model.DropTab({10, 10}, source.model, 1, nullptr), TabDropResult::kCancel);
  EXPECT_EQ(source.Captions(), "ABC");
}

TEST(TabRowDrops, SourceNotifiesAndAVetoKeepsTheTabThere) {
  TabRowFixture source(3, vqNB_FIREFOX2);
  TabRowFixture target(2, vqNB_FIREFOX2 | vqNB_ACCEPT_FOREIGN_TABS);
  target.view.Paint();
  // Taking the tab out of its row is a close there, so the source's own hook can refuse it. The
  // target must then not gain a copy.
  source.view.veto = [](TabNotification kind, int) { return kind == TabNotification::kClosing; };
  EXPECT_EQ(target.model.DropTab({300, 10}, source.model, 2, nullptr), TabDropResult::kNone);
  EXPECT_EQ(source.Captions(), "ABC");
  EXPECT_EQ(target.Captions(), "AB");
  source.view.veto = nullptr;
  source.view.TakeEvents();
  const int repaints = source.view.row_repaints;
  EXPECT_EQ(target.model.DropTab({300, 10}, source.model, 2, nullptr), TabDropResult::kMove);
  EXPECT_EQ(source.view.TakeEvents(), "closing(2,-1) closed(2,-1)");
  // Losing the tab must repaint the source row too, although the drop was handled by the target.
  EXPECT_GT(source.view.row_repaints, repaints);
  EXPECT_EQ(target.Captions(), "ABC");
}

TEST(TabRowDrops, ImageIsAdoptedOnlyForATabWithOne) {
  TabRowFixture source(2, vqNB_FIREFOX2);
  TabRowFixture target(1, vqNB_FIREFOX2 | vqNB_ACCEPT_FOREIGN_TABS);
  target.view.Paint();
  source.model.SetPageImageIndex(0, 4);
  std::vector<int> asked;
  // Translates an image number of the source into one for the target; here it notes each request
  // and always answers 7.
  const auto adopt = [&](int image) {
    asked.push_back(image);
    return 7;
  };
  // Tab B has no image, so the function is not asked and the new tab keeps -1.
  target.model.DropTab({300, 10}, source.model, 1, adopt);
  EXPECT_EQ(target.model.GetPageImageIndex(1), -1);
  target.view.Paint();
  // Tab A carries image 4: it is asked for once, and the new tab gets the answer 7, not the
  // source's number.
  target.model.DropTab({300, 10}, source.model, 0, adopt);
  EXPECT_EQ(asked, std::vector<int>{4});
  EXPECT_EQ(target.model.GetPageImageIndex(2), 7);
}

}  // namespace
