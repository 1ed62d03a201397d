#pragma once
// Where the shared sample photos lie. The build sets the default (the project's sibling folder
// shared/anchor-data, or the CMake cache entry VQ_ANCHOR_DATA); the environment variable of
// the same name overrides it at run time. Nothing from the folder is part of the repository.
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#ifndef VQ_ANCHOR_DATA_DEFAULT
#error "link vq_sample_data to get the sample-data folder"
#endif

namespace VQ::Test {

inline std::string SampleDataDir() {
  const char* env = std::getenv("VQ_ANCHOR_DATA");
  return (env && *env) ? std::string(env) : std::string(VQ_ANCHOR_DATA_DEFAULT);
}

// `relative` joined to the sample folder ("durlach-saumarkt/P1060369.JPG").
inline std::string SamplePath(const std::string& relative) {
  return SampleDataDir() + "/" + relative;
}

inline bool SampleExists(const std::string& relative) {
  struct stat st {};
  return ::stat(SamplePath(relative).c_str(), &st) == 0;
}

// The message a test or benchmark gives when it skips for want of sample data.
inline std::string SampleMissingMessage(const std::string& relative) {
  return "sample data absent: " + SamplePath(relative) +
         " (set VQ_ANCHOR_DATA to the folder of the shared sample photos)";
}

}  // namespace VQ::Test

// Skips the current GoogleTest test when `relative` is not in the sample folder.
#define VQ_REQUIRE_SAMPLE(relative)                                     \
  do {                                                                  \
    if (!::VQ::Test::SampleExists(relative))                            \
      GTEST_SKIP() << ::VQ::Test::SampleMissingMessage(relative);       \
  } while (0)
