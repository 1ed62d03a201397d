/*
 * Sets the OpenMP thread count or the cached-image budget for the length of a scope, and removes
 * the swap folder once all tests have run.
 */
#include "tests/render/support/render_fixtures.h"

#include <omp.h>

#include <stdexcept>

#include "cached_file_image/cfimage_manager.h"
#include "platform/tempdir.h"

namespace VQ::Test::RenderCpu {
namespace {
// Swap files of cached images go to the program's private folder; it goes when the tests end.
class RemoveSwapFolder : public ::testing::Environment {
 public:
  void TearDown() override { VQ::Platform::RemoveProgramTempDir(); }
};
// GoogleTest owns and deletes the environment; static initialization registers it before the tests
// run.
[[maybe_unused]] ::testing::Environment* const g_swapCleanup =
    ::testing::AddGlobalTestEnvironment(new RemoveSwapFolder);
}  // namespace

// The old count is read before the new one is set, so nested scopes unwind correctly.
ThreadCountScope::ThreadCountScope(int n) : saved_(omp_get_max_threads()) { omp_set_num_threads(n); }
ThreadCountScope::~ThreadCountScope() { omp_set_num_threads(saved_); }

BudgetScope::BudgetScope(std::int64_t bytes) {
  auto& m = CFImageManager::Instance();
  // Reset runs only if the budget was accepted.
  if (!m.SetMemoryBudget(bytes) || !m.Reset())
    throw std::logic_error("cached images still alive when a test set its budget");
}

BudgetScope::~BudgetScope() {
  auto& m = CFImageManager::Instance();
  // Returns to the default, not the previous budget, so an inner scope also ends an outer one's
  // setting.
  m.SetMemoryBudget(CFImageManager::kDefaultBudget);
  m.Reset();
}

}  // namespace VQ::Test::RenderCpu
