/*
 * Puts process-wide state back after tests: the OpenMP thread count and the image manager's memory
 * budget when their scope object dies, and the private temp folder once the whole run ends.
 */
#include "support/image_fixtures.h"

#include <omp.h>

#include <stdexcept>

#include "cached_file_image/cfimage_manager.h"
#include "platform/tempdir.h"

namespace VQ::Test {
namespace {
// Swap files of cached images go to the program's private folder; it goes when the tests end.
class RemovePrivateTempDir : public ::testing::Environment {
 public:
  void TearDown() override { VQ::Platform::RemoveProgramTempDir(); }
};
}  // namespace

bool RemovePrivateTempDirAfterTests() {
  // The static registers the environment once however often this is called; GoogleTest then owns
  // the object.
  static const bool registered =
      ::testing::AddGlobalTestEnvironment(new RemovePrivateTempDir) != nullptr;
  return registered;
}

ThreadCountScope::ThreadCountScope(int n) : saved_(omp_get_max_threads()) {
  omp_set_num_threads(n);
}
ThreadCountScope::~ThreadCountScope() { omp_set_num_threads(saved_); }

BudgetScope::BudgetScope(std::int64_t bytes) {
  auto& m = CFImageManager::Instance();
  if (!m.SetMemoryBudget(bytes) || !m.Reset())
    throw std::logic_error("cached images still alive when a test set its budget");
}

BudgetScope::~BudgetScope() {
  auto& m = CFImageManager::Instance();
  // Goes back to the default budget, not to the one found at construction.
  m.SetMemoryBudget(CFImageManager::kDefaultBudget);
  m.Reset();
}

}  // namespace VQ::Test
