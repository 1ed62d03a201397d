#pragma once
// Kernel programs and the per-device binary cache. A program is built from source at most once
// per device: the binary goes to "<cache folder><device prefix><cache name>" (for example
// "The_pocl_project_cpu_0_VQGPU_PROJ.kernel"), and every later load reads it from there.
// Beside each binary a key file ("<binary>.key": the SHA-1 of the program text, the device name
// and the driver version) tells a current binary from a stale one; a missing or different key
// rebuilds. The key only detects staleness; it proves nothing about who wrote the file.
// Binaries and keys are written 0600 to a temporary file and renamed, so a concurrent reader
// sees a whole file or none; the folder is created (0700) when missing.
//
// Threads: a record is used by one thread at a time; different records (also of other
// processes) may share a cache file.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class OCLGPUEnv;

namespace VQ::Ocl {

// `name` with every character outside [A-Za-z0-9._-] as '_', at most 64 characters.
std::string CacheFileNamePart(const std::string& name);

// The cache file of `cacheName` for the environment's device; "" when the folder is empty or
// the name would leave it.
std::string CacheFilePath(const std::string& cacheFolder, const OCLGPUEnv& env,
                          const std::string& cacheName);

}  // namespace VQ::Ocl

// The plain text of an enciphered kernel file, zero-terminated, and its length in *length;
// null for a missing or empty file or one that does not decipher.
std::unique_ptr<char[]> LoadEncryptedKernelFile(const std::string& path, std::size_t* length);

class OCLProgramSource {
 public:
  OCLProgramSource() = default;
  OCLProgramSource(const OCLProgramSource&) = delete;
  OCLProgramSource& operator=(const OCLProgramSource&) = delete;

  // The program built from the outside buffer (a deciphered kernel file).
  bool LoadOrBuildBinary(const std::string& cacheFolder, OCLGPUEnv* env, bool forceRebuild);
  // The same with the record's own text, up to its first zero byte.
  bool LoadOrBuildBinaryFromText(const std::string& cacheFolder, OCLGPUEnv* env, bool forceRebuild);

  // Gives the loaded binary back.
  void ReleaseBinary() {
    binary.reset();
    binarySize = 0;
  }

  // Programs built from source in this process, successful or not.
  static std::uint64_t BuildCount() { return buildCount_.load(); }

  std::string sourceText;                   // the record's own text (FromText form)
  std::unique_ptr<unsigned char[]> binary;  // the device binary; null until loaded
  std::uint64_t binarySize = 0;
  std::string cacheName;                // e.g. "VQGPU_PROJ.kernel"
  const char* outsideSource = nullptr;  // owned by the GPU object
  std::uint64_t outsideSourceLength = 0;

 private:
  bool LoadOrBuild(const char* text, std::size_t length, const std::string& cacheFolder,
                   OCLGPUEnv* env, bool forceRebuild);
  static std::atomic<std::uint64_t> buildCount_;
};
