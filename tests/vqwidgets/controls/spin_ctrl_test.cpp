/*
 * Drives one spin control at a time by handing made-up key, spin, enter and focus events straight
 * to its inner text field and arrow button, then reads back the value, the text and the change
 * events. Make creates the control and points spin_ at it, and the other helpers act on spin_, so
 * Make has to come first. The panel's handler adds each change event to events_ as its integer and
 * its text. That list grows through the whole test, across several Make calls, so counts refer to
 * the test and not to one control.
 */
#include "vqwidgets/controls/spin_ctrl.h"

#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "support/gui.h"

namespace {

namespace W = VQ::Widgets;

class SpinCtrlTest : public VQ::Test::FrameTest {
 protected:
  SpinCtrlTest() : FrameTest(wxSize(400, 200), "Spin controls") {}
  void SetUp() override {
    FrameTest::SetUp();
    panel_ = new wxPanel(frame(), wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
    // The checks compare with spin_, the control made last, so an event from a control that an
    // earlier Make left behind fails here.
    panel_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) {
      events_.emplace_back(e.GetInt(), e.GetString().utf8_string());
      EXPECT_EQ(e.GetEventObject(), spin_);
      EXPECT_EQ(e.GetId(), spin_->GetId());
    });
  }

  W::vqSpinCtrl* Make(double minimum, double maximum, double initial, int digits,
                      double increment = 1.0, int width = 75) {
    // The panel owns the control. A second Make only moves the pointer, and the earlier control
    // lives on until it is destroyed or the panel goes.
    spin_ = new W::vqSpinCtrl(panel_, 6002, wxEmptyString, wxDefaultPosition, wxSize(width, -1),
                              wxSP_ARROW_KEYS, minimum, maximum, initial, increment, digits);
    return spin_;
  }

  std::string Text() const { return spin_->GetTextCtrl()->GetValue().utf8_string(); }
  // What a user typing into the field causes: new text with its text event.
  void Type(const char* text) {
    // SetValue, unlike ChangeValue, sends wxEVT_TEXT, which is what lets the control react as it
    // does to typing.
    spin_->GetTextCtrl()->SetValue(wxString::FromUTF8(text));
    // SetValue leaves the field unmodified, so the flag is set after it; the other way round it
    // would be lost.
    spin_->GetTextCtrl()->MarkDirty();
  }
  // A character event as the field receives it; true when something consumed it.
  bool Key(int code, int modifiers = wxMOD_NONE) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = code;
    // Arrow and paging keys lie above WXK_START and carry no character. Backspace, Tab and Escape
    // lie below it and keep their code as the character.
    key.m_uniChar = code < WXK_START ? code : WXK_NONE;
    key.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    key.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    key.SetEventObject(spin_->GetTextCtrl());
    return spin_->GetTextCtrl()->GetEventHandler()->ProcessEvent(key);
  }
  // The event is processed before this returns, so a test can check the value on the next line.
  void Arrow(wxEventType type) {
    wxSpinEvent spin(type, spin_->GetId());
    spin.SetEventObject(spin_->GetSpinButton());
    spin_->GetSpinButton()->GetEventHandler()->ProcessEvent(spin);
  }
  void Enter() {
    wxCommandEvent enter(wxEVT_TEXT_ENTER, spin_->GetId());
    enter.SetEventObject(spin_->GetTextCtrl());
    spin_->GetTextCtrl()->GetEventHandler()->ProcessEvent(enter);
  }

  wxPanel* panel_ = nullptr;
  W::vqSpinCtrl* spin_ = nullptr;
  std::vector<std::pair<int, std::string>> events_;
};

TEST_F(SpinCtrlTest, QualitySpinLaysOutFieldAndButton) {
  Make(1, 100, 95, -3);
  EXPECT_EQ(Text(), "95");
  EXPECT_EQ(spin_->GetValue(), 95);
  EXPECT_EQ(spin_->GetName(), "vqSpinCtrl");
  const wxSize size = spin_->GetSize();
  EXPECT_EQ(size.x, 75);
  // Once idle, the arrows show, leaving the field about half the width (the theme alone would
  // make them 71 pixels wide).
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return spin_->GetSpinButton()->IsShownOnScreen(); }));
  EXPECT_LT(spin_->GetSpinButton()->GetSize().x, 45)
      << "the arrows are " << spin_->GetSpinButton()->GetSize().x << " wide";
  // The theme decides the button width, so the layout is checked relative to it: a 40-pixel button
  // leaves the field 35 wide and starts at x = 35.
  const int button = spin_->GetSpinButton()->GetSize().x;
  EXPECT_EQ(spin_->GetTextCtrl()->GetRect(), wxRect(0, 0, 75 - button, size.y));
  EXPECT_EQ(spin_->GetSpinButton()->GetRect(), wxRect(75 - button, 0, button, size.y));
  EXPECT_TRUE(events_.empty());
}

TEST_F(SpinCtrlTest, BestSizeIsMeasuredOnceForEveryControl) {
  auto* first = new W::vqSpinCtrl(panel_, wxID_ANY);
  auto* second = new W::vqSpinCtrl(panel_, wxID_ANY);
  EXPECT_EQ(first->GetSize(), second->GetSize());
  EXPECT_GE(first->GetSize().x, 20);
  EXPECT_GE(first->GetSize().y, 10);
}

TEST_F(SpinCtrlTest, TypedTextIsCutToTheMode) {
  struct Case {
    int digits;
    double minimum, maximum;
    const char* typed;
    const char* shown;
  };
  // With 1 to 100, 250 is cut to the maximum and 0 is erased. With 0 to 19, 007 keeps a single 0.
  // In mode -1 a lone minus stays as the start of a negative number, and -9 stops at -5.
  const Case cases[] = {{-3, 1, 100, "250", "100"}, {-3, 1, 100, "0", ""},
                        {-2, 0, 19, "007", "0"},     {-1, -5, 5, "-", "-"},
                        {-1, -5, 5, "-0", "-"},      {-1, -5, 5, "-9", "-5"}};
  for (const Case& c : cases) {
    Make(c.minimum, c.maximum, 1, c.digits);
    Type(c.typed);
    EXPECT_EQ(Text(), c.shown) << c.typed << " in mode " << c.digits;
    // The pointer dangles from here until the next Make sets it again.
    spin_->Destroy();
  }
  EXPECT_TRUE(events_.empty());
}

TEST_F(SpinCtrlTest, FilterRejectsCharactersOutsideTheMode) {
  struct Case {
    int digits;
    int key;
    bool rejected;
  };
  // The filter goes by the mode and not by the range: mode -1 takes a minus although the range is
  // 1 to 100. Backspace must pass or the field could not be edited.
  const Case cases[] = {{-3, '5', false}, {-3, '-', true}, {-3, 'a', true}, {-1, '-', false},
                        {-1, '.', true},  {2, '.', false}, {2, 'e', false}, {2, ',', true},
                        {-3, WXK_BACK, false}};
  for (const Case& c : cases) {
    Make(1, 100, 1, c.digits);
    EXPECT_EQ(Key(c.key), c.rejected) << "key " << c.key << " in mode " << c.digits;
    spin_->Destroy();
  }
}

TEST_F(SpinCtrlTest, EnterClampsOrTakesTheFallback) {
  Make(1, 100, 20, 6);
  Type("150");
  Enter();
  EXPECT_EQ(spin_->GetValue(), 100);
  EXPECT_EQ(Text(), "100");
  // From here an entry outside the range becomes 50 instead of the nearest limit, so the same 150
  // that gave 100 now gives 50.
  spin_->SetLimits(false, 50);
  Type("150");
  Enter();
  EXPECT_EQ(spin_->GetValue(), 50);
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0], std::make_pair(100, std::string("100")));
  EXPECT_EQ(events_[1], std::make_pair(50, std::string("50")));
}

TEST_F(SpinCtrlTest, LosingTheFocusCommits) {
  Make(1, 100, 20, 6);
  Type("abc");
  // A hand-made event avoids relying on the window manager to move the real focus.
  wxFocusEvent lost(wxEVT_KILL_FOCUS, spin_->GetId());
  lost.SetEventObject(spin_->GetTextCtrl());
  spin_->GetTextCtrl()->GetEventHandler()->ProcessEvent(lost);
  EXPECT_EQ(Text(), "20") << "text that is no number shows the value again";
  EXPECT_TRUE(events_.empty()) << "restoring the text is no change";
  Type("64");
  spin_->GetTextCtrl()->GetEventHandler()->ProcessEvent(lost);
  EXPECT_EQ(spin_->GetValue(), 64);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].first, 64);
}

TEST_F(SpinCtrlTest, ArrowsStopAtTheMaximumButTheUpKeyStillSends) {
  Make(1, 100, 100, -3);
  Arrow(wxEVT_SPIN_UP);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(spin_->GetValue(), 100);
  // At the maximum the arrow button stays silent, but the Up key reports 100 again although the
  // value has not changed.
  EXPECT_TRUE(Key(WXK_UP));
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].first, 100);
  Arrow(wxEVT_SPIN_DOWN);
  EXPECT_EQ(spin_->GetValue(), 99);
  EXPECT_EQ(events_.size(), 2u);
}

TEST_F(SpinCtrlTest, PageUpStepsTenAndEscapeRestores) {
  // A page is ten increments of 2, so the value runs 20, 40, 20, then 18 after Down, and Escape
  // brings back 20. Each of the four keys sends one event.
  Make(1, 100, 20, -3, 2);
  EXPECT_TRUE(Key(WXK_PAGEUP));
  EXPECT_EQ(spin_->GetValue(), 40);
  EXPECT_TRUE(Key(WXK_PAGEDOWN));
  EXPECT_TRUE(Key(WXK_DOWN));
  EXPECT_EQ(Text(), "18");
  EXPECT_TRUE(Key(WXK_ESCAPE));
  EXPECT_EQ(spin_->GetValue(), 20);
  EXPECT_EQ(Text(), "20");
  ASSERT_EQ(events_.size(), 4u);
  EXPECT_EQ(events_.back().first, 20);
}

TEST_F(SpinCtrlTest, EventIntegerRoundsHalfUpByTruncation) {
  // The integer is the value plus 0.5, cut toward zero: 2.5 gives 3.0 and so 3, while -2.5 gives
  // -2.0 and so -2. Escape serves to send an event without changing the value.
  Make(-10, 10, 2.5, 3);
  Key(WXK_ESCAPE);
  Make(-10, 10, -2.5, 3);
  Key(WXK_ESCAPE);
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0], std::make_pair(3, std::string("2.5")));
  EXPECT_EQ(events_[1], std::make_pair(-2, std::string("-2.5")));
}

TEST_F(SpinCtrlTest, TabMovesTheFocusThroughTheParent) {
  Make(1, 100, 20, -3);
  std::vector<std::pair<bool, bool>> moves;  // forward, window change
  // The handler does not skip the event, so the panel's own navigation does not run and the focus
  // stays put between the two keys.
  panel_->Bind(wxEVT_NAVIGATION_KEY, [&](wxNavigationKeyEvent& e) {
    EXPECT_TRUE(e.IsFromTab());
    EXPECT_EQ(e.GetCurrentFocus(), spin_);
    EXPECT_EQ(e.GetEventObject(), panel_);
    moves.emplace_back(e.GetDirection(), e.IsWindowChange());
  });
  EXPECT_TRUE(Key(WXK_TAB));
  EXPECT_TRUE(Key(WXK_TAB, wxMOD_SHIFT | wxMOD_CONTROL));
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0], std::make_pair(true, false));
  EXPECT_EQ(moves[1], std::make_pair(false, true));
}

TEST_F(SpinCtrlTest, EnableToolTipAndSetValueReachBothParts) {
  Make(1, 100, 95, -3);
  spin_->SetToolTip("The available range is 1~100");
  EXPECT_EQ(spin_->GetTextCtrl()->GetToolTipText(), "The available range is 1~100");
  spin_->SetToolTip("1~60");
  EXPECT_EQ(spin_->GetTextCtrl()->GetToolTipText(), "1~60");
  spin_->Enable(false);
  // IsThisEnabled reads the child's own flag; IsEnabled would be false merely because the parent
  // is disabled.
  EXPECT_FALSE(spin_->GetTextCtrl()->IsThisEnabled());
  EXPECT_FALSE(spin_->GetSpinButton()->IsThisEnabled());
  spin_->Enable(true);
  EXPECT_TRUE(spin_->GetTextCtrl()->IsThisEnabled());
  // Unlike typed text, a value set from code is not clamped: 250 leaves 95 in place.
  spin_->SetValue(250);
  EXPECT_EQ(spin_->GetValue(), 95) << "a value outside the range is ignored";
  spin_->SetValue(42);
  EXPECT_EQ(Text(), "42");
  EXPECT_TRUE(events_.empty()) << "setting the value sends nothing";
}

}  // namespace
