// The range validator on a real text field: the characters it lets through as they are typed,
// and its copy.
#include "publishdialogs/validators/range_validator.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <memory>

#include "support/gui.h"

namespace {

class RangeValidatorField : public VQ::Test::FrameTest {
 protected:
  void SetUp() override {
    VQ::Test::FrameTest::SetUp();
    field_ = new wxTextCtrl(frame(), 8023, "", wxDefaultPosition, wxDefaultSize, 0,
                            RangeValidator(-180, 180, &value_));
    validator_ = dynamic_cast<RangeValidator*>(field_->GetValidator());
    ASSERT_NE(validator_, nullptr);
    // Runs after the validator, which goes first on the field's own events.
    field_->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
      passed_ = true;
      e.Skip();
    });
    wxValidator::SuppressBellOnError();
  }
  void TearDown() override {
    wxValidator::SuppressBellOnError(false);
    VQ::Test::FrameTest::TearDown();
  }
  // A character as the keyboard gives it; true when the field let it through.
  bool TypeChar(int character, int key_code = -1) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_uniChar = static_cast<wxChar>(character);
    event.m_keyCode = key_code >= 0 ? key_code : character;
    event.SetEventObject(field_);
    passed_ = false;
    field_->GetEventHandler()->ProcessEvent(event);
    return passed_;
  }
  // What a typist leaves in the field, character by character.
  wxString Typed(const char* keys) {
    field_->ChangeValue("");
    for (const char* k = keys; *k; ++k) {
      if (TypeChar(*k)) field_->WriteText(wxString(*k));
    }
    return field_->GetValue();
  }

  bool passed_ = false;
  double value_ = 7;
  wxTextCtrl* field_ = nullptr;
  RangeValidator* validator_ = nullptr;
};

TEST_F(RangeValidatorField, LetsThroughOnlyNumbersThatStayInRange) {
  EXPECT_EQ(Typed("-45.5"), "-45.5");
  EXPECT_EQ(Typed("12a3"), "123");
  EXPECT_EQ(Typed("181"), "18");
  EXPECT_EQ(Typed("1-2"), "12");
  EXPECT_EQ(Typed("1,5,"), "1,5");
  EXPECT_EQ(Typed(" 9"), "9");
}

TEST_F(RangeValidatorField, ControlKeysPassOn) {
  field_->ChangeValue("12");
  EXPECT_TRUE(TypeChar(WXK_BACK, WXK_BACK));
  EXPECT_TRUE(TypeChar(WXK_TAB, WXK_TAB));
  EXPECT_TRUE(TypeChar(0, WXK_LEFT)) << "a key without a character";
}

TEST_F(RangeValidatorField, CloneKeepsTheWindowTheRangeAndTheTarget) {
  std::unique_ptr<wxObject> copy(validator_->Clone());
  auto* clone = dynamic_cast<RangeValidator*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetWindow(), field_);
  EXPECT_EQ(clone->GetMinimum(), -180);
  EXPECT_EQ(clone->GetMaximum(), 180);
  EXPECT_EQ(clone->GetValueTarget(), &value_);
  // A filter only: the transfers move nothing.
  field_->ChangeValue("33");
  EXPECT_TRUE(clone->Validate(frame()));
  EXPECT_TRUE(clone->TransferFromWindow());
  EXPECT_EQ(value_, 7);
}

}  // namespace
