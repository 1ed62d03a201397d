// The position event keeps everything when queued (cloned).
#include "publishdialogs/controlbuttons/control_button_events.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ControlButtonPosEvent, CloneKeepsTypeIdAllowedFlagAndFields) {
  // Two types, each allowed and vetoed, give four clones. A clone that fixed either value would
  // fail at least one of them.
  for (wxEventType type : {vqEVT_CONTROLBUTTON_POS, vqEVT_CONTROLBUTTON_ANCHOR}) {
    for (bool vetoed : {false, true}) {
      vqControlButtonPosEvent event(type, 77, 3);
      // A negative coordinate and an index other than the component index 3 show up lost signs and
      // swapped fields.
      event.SetOffset({-598, 428});
      event.SetAnchorIndex(8);
      if (vetoed) event.Veto();
      std::unique_ptr<wxEvent> copy(event.Clone());
      // Null if Clone were inherited from the base class, which would copy only the base part and
      // lose the offset and indexes.
      auto* clone = dynamic_cast<vqControlButtonPosEvent*>(copy.get());
      ASSERT_NE(clone, nullptr);
      EXPECT_EQ(clone->GetEventType(), type);
      EXPECT_EQ(clone->GetId(), 77);
      EXPECT_EQ(clone->IsAllowed(), !vetoed);
      EXPECT_EQ(clone->GetOffset(), wxPoint(-598, 428));
      EXPECT_EQ(clone->GetAnchorIndex(), 8);
      EXPECT_EQ(clone->GetComponentIndex(), 3);
      // Handlers on a parent window get the queued copy only if it still propagates.
      EXPECT_TRUE(clone->ShouldPropagate()) << "climbs to the dialog";
    }
  }
}

TEST(ControlButtonPosEvent, StartsAllowedAtOffsetZero) {
  vqControlButtonPosEvent event(vqEVT_CONTROLBUTTON_POS, 1, 5);
  EXPECT_TRUE(event.IsAllowed());
  EXPECT_EQ(event.GetOffset(), wxPoint(0, 0));
  EXPECT_EQ(event.GetComponentIndex(), 5);
}

TEST(ControlButtonEvents, TypesAreDistinct) {
  const wxEventType types[] = {vqEVT_CONTROLBUTTON_POS, vqEVT_CONTROLBUTTON_ANCHOR,
                               vqEVT_CONTROLBUTTON_IMAGE, vqEVT_TICTACTOE_SELECTED};
  for (size_t i = 0; i < 4; ++i) {
    // Starting j at i + 1 compares each of the six pairs once and no type with itself.
    for (size_t j = i + 1; j < 4; ++j) EXPECT_NE(types[i], types[j]);
  }
}

}  // namespace
