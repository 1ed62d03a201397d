// Flow objects by algorithm name, and the error for any other name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "opticalflow/optical_flow_interface.h"
#include "opticalflow/pixflow.h"
#include "opticalflow/vr_cam_exception.h"

namespace {

using surround360::VrCamException;
using surround360::optical_flow::makeFlowByName;
using surround360::optical_flow::OpticalFlowInterface;
using surround360::optical_flow::PixFlow;

// The cast succeeds only if the object really is a Flow, so PixFlow<0, 0> and PixFlow<0, 20> are
// told apart by type. A failed ASSERT_NE leaves just this helper, before the null pointer is read;
// the calling test goes on.
template <class Flow>
void ExpectCoefficients(const OpticalFlowInterface* flow) {
  const auto* f = dynamic_cast<const Flow*>(flow);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->levelScale, 0.9f);
  EXPECT_EQ(f->smoothnessWeight, 0.001f);
  EXPECT_EQ(f->verticalWeight, 0.01f);
  EXPECT_EQ(f->horizontalWeight, 0.01f);
  EXPECT_EQ(f->descentStep, 0.5f);
  EXPECT_EQ(f->workScale, 0.5f);
}

TEST(MakeFlowByName, KnownNamesGiveTheirFlowWithTheSharedCoefficients) {
  const auto low = makeFlowByName("pixflow_low");
  ExpectCoefficients<PixFlow<0, 0>>(low.get());
  const auto search = makeFlowByName("pixflow_search_20");
  ExpectCoefficients<PixFlow<0, 20>>(search.get());
}

// `name` becomes the test's suffix, so it must be unique and made of letters and digits; `value`
// is the string under test.
struct BadName {
  const char* name;
  const char* value;
};
// Near misses of the two accepted names, plus the empty string: matching must not fold case, trim
// blanks or stop at a prefix.
const BadName kBadNames[] = {{"WrongCase", "PixFlow_low"},
                             {"TrailingBlank", "pixflow_low "},
                             {"Empty", ""},
                             {"OtherSearchWidth", "pixflow_search_10"}};

class UnknownName : public ::testing::TestWithParam<BadName> {};

TEST_P(UnknownName, ThrowsWithTheExactNameAppended) {
  const std::string name = GetParam().value;
  try {
    makeFlowByName(name);
    // Reached only when nothing was thrown.
    ADD_FAILURE() << "accepted '" << name << "'";
  } catch (const VrCamException& e) {
    // Quoted untrimmed: "pixflow_low " must keep its final blank in the message.
    EXPECT_EQ(std::string(e.what()), "unrecognized flow algorithm name: " + name);
  }
}

INSTANTIATE_TEST_SUITE_P(All, UnknownName, ::testing::ValuesIn(kBadNames),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(VrCamException, CopyOwnsItsMessage) {
  auto original = std::make_unique<VrCamException>("unrecognized flow algorithm name: x");
  const VrCamException copy(*original);
  EXPECT_STREQ(copy.what(), original->what());
  // Destroys the source first, so a copy that merely pointed into its text would dangle below.
  original.reset();
  EXPECT_STREQ(copy.what(), "unrecognized flow algorithm name: x");
}

}  // namespace
