/*
 * Maps an algorithm name to a PixFlow instance, returned through the interface so that callers
 * need not know the template. Both variants get the same coefficients and differ in the patch
 * search at the coarsest level.
 */
#include <memory>
#include <string>

#include "opticalflow/optical_flow_interface.h"
#include "opticalflow/pixflow.h"
#include "opticalflow/vr_cam_exception.h"

namespace surround360::optical_flow {

OpticalFlowInterface::~OpticalFlowInterface() = default;

namespace {

// The one set of coefficients both flows run with.
constexpr float kLevelScale = 0.9f;
constexpr float kSmoothnessWeight = 0.001f;
constexpr float kVerticalWeight = 0.01f;
constexpr float kHorizontalWeight = 0.01f;
constexpr float kDescentStep = 0.5f;
constexpr float kWorkScale = 0.5f;

template <class Flow>
std::unique_ptr<OpticalFlowInterface> makeFlow() {
  // The constructor takes six floats in a row, so a swapped pair would compile unnoticed; keep
  // this order equal to its parameter list.
  return std::make_unique<Flow>(kLevelScale, kSmoothnessWeight, kVerticalWeight, kHorizontalWeight,
                                kDescentStep, kWorkScale);
}

}  // namespace

std::unique_ptr<OpticalFlowInterface> makeFlowByName(const std::string& flowAlgName) {
  if (flowAlgName == "pixflow_low") return makeFlow<PixFlow<0, 0>>();
  if (flowAlgName == "pixflow_search_20") return makeFlow<PixFlow<0, 20>>();
  throw VrCamException("unrecognized flow algorithm name: " + flowAlgName);
}

}  // namespace surround360::optical_flow
