/*
 * Clears stale run folders when the scope starts and the program's temporary folder when it ends.
 */
#include "support/run_folder.h"

#include "platform/tempdir.h"

namespace VQ::Test {

RunFolderScope::RunFolderScope() { VQ::Platform::RemoveStaleRunDirs(); }

RunFolderScope::~RunFolderScope() { VQ::Platform::RemoveProgramTempDir(); }

}  // namespace VQ::Test
