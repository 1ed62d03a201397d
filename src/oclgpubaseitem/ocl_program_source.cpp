/*
 * Turns OpenCL program text into a device binary held by the record, with a cache file on disk
 * between the two. Both public loaders end in one routine that derives the cache path and a key,
 * builds only when the stored key differs or a rebuild is forced, and then reads the binary back
 * from the file. The environment needs its device and context first, because the path, the key and
 * the build all depend on them. Enciphered kernel files are opened separately, and their text can
 * serve as the outside buffer. Records share nothing in memory but the build counter.
 */
#include "oclgpubaseitem/ocl_program_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/kernel_file_cipher.h"
#include "oclgpubaseitem/ocl_gpu_env.h"
#include "platform/files.h"
#include "util/keys.h"
#include "util/sha1.h"

using VQ::Ocl::Cl;
using VQ::Ocl::PrintClError;

// Atomic because records used by different threads may build at the same time.
std::atomic<std::uint64_t> OCLProgramSource::buildCount_{0};

namespace VQ::Ocl {

std::string CacheFileNamePart(const std::string& name) {
  // Cuts before replacing, and replaces byte for byte, so the length stays as cut: "Intel(R) HD"
  // becomes "Intel_R__HD".
  std::string part = name.substr(0, 64);
  for (char& c : part) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-';
    if (!keep) c = '_';
  }
  return part;
}

std::string CacheFilePath(const std::string& cacheFolder, const OCLGPUEnv& env,
                          const std::string& cacheName) {
  if (cacheFolder.empty() || cacheName.empty()) return {};
  const std::string file = env.cachePrefix() + cacheName;
  // One plain component, so the file stays inside the folder whatever the device reports.
  if (file.find('/') != std::string::npos || file == "." || file == "..") return {};
  return cacheFolder.back() == '/' ? cacheFolder + file : cacheFolder + "/" + file;
}

}  // namespace VQ::Ocl

namespace {

// The size comes from seeking to the end. An empty file succeeds with an empty vector; after a
// false result the contents of `out` must not be used, since a short read leaves it partly filled.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  // A failed seek and a failed ftell both give -1, so the single sign test below covers them
  // before the value is used as a size.
  const long size = ok ? std::ftell(f) : -1;
  ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<std::size_t>(size));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  return ok;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Hex SHA-1 of the program text, the device name and the driver version.
std::string CacheKey(const char* text, std::size_t length, const OCLGPUEnv& env) {
  VQ::Util::Sha1Context sha;
  sha.Init();
  for (std::size_t off = 0; off < length;) {
    // Update takes its length as an int, so the text goes in pieces of at most 1 MiB: 2.5 MiB
    // takes three passes, an empty text none.
    const std::size_t n = std::min<std::size_t>(length - off, 1 << 20);
    sha.Update(text + off, static_cast<int>(n));
    off += n;
  }
  for (cl_device_info param : {CL_DEVICE_NAME, CL_DRIVER_VERSION}) {
    const std::string s = VQ::Ocl::DeviceText(env.device(), param);
    // One separator byte goes in ahead of each string, so characters moving from one field to the
    // next change the hash.
    sha.Update("", 1);
    sha.Update(s.data(), static_cast<int>(s.size()));
  }
  unsigned char digest[20];
  sha.Final(digest);
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned char d : digest) {
    hex.push_back(kHex[d >> 4]);
    hex.push_back(kHex[d & 15]);
  }
  // The newline belongs to the key: the stored file must match all 41 characters, or the program
  // is rebuilt.
  return hex + "\n";
}

// Asks for the log size first, then the text, into a buffer one zeroed byte longer so that it ends
// as a string. If either query fails, the frame is still printed around an empty log.
void PrintBuildLog(cl_program program, cl_device_id device) {
  std::size_t size = 0;
  std::string log;
  if (Cl().GetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size) ==
          CL_SUCCESS &&
      size > 0) {
    std::vector<char> buf(size + 1, '\0');
    if (Cl().GetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, size, buf.data(),
                                 nullptr) == CL_SUCCESS) {
      log = buf.data();
    }
  }
  std::printf(" \n\t\t\tBUILD LOG\n");
  std::printf(" ***********************************\n");
  std::printf("%s\n", log.c_str());
  std::printf(" ***********************************\n");
}

// The built program's binary for `device`; false when the runtime cannot give it.
bool FetchBinary(cl_program program, cl_device_id device, std::vector<unsigned char>& out) {
  // A program belongs to a context, which may cover several devices, so the queries below return
  // one entry per device rather than one binary.
  cl_uint count = 0;
  if (Cl().GetProgramInfo(program, CL_PROGRAM_NUM_DEVICES, sizeof count, &count, nullptr) !=
          CL_SUCCESS ||
      count == 0) {
    std::printf("ERROR WHEN GET BIN_SIZE\n");
    return false;
  }
  std::vector<cl_device_id> devices(count);
  std::vector<std::size_t> sizes(count);
  if (Cl().GetProgramInfo(program, CL_PROGRAM_DEVICES, count * sizeof(cl_device_id), devices.data(),
                          nullptr) != CL_SUCCESS ||
      Cl().GetProgramInfo(program, CL_PROGRAM_BINARY_SIZES, count * sizeof(std::size_t),
                          sizes.data(), nullptr) != CL_SUCCESS) {
    std::printf("ERROR WHEN GET BIN_SIZE\n");
    return false;
  }
  // The device's position in this list is also its index in the sizes and the binaries. With
  // devices {A, B} and B chosen, k is 1 and the pointers are {null, buffer}.
  const auto it = std::find(devices.begin(), devices.end(), device);
  if (it == devices.end()) return false;
  const std::size_t k = static_cast<std::size_t>(it - devices.begin());
  // Only the chosen device was built; the other entries stay null and are skipped.
  out.assign(sizes[k], 0);
  std::vector<unsigned char*> pointers(count, nullptr);
  pointers[k] = out.data();
  const cl_int err = Cl().GetProgramInfo(program, CL_PROGRAM_BINARIES,
                                         count * sizeof(unsigned char*), pointers.data(), nullptr);
  if (err != CL_SUCCESS) {
    PrintClError("clGetProgramInfo(CL_PROGRAM_BINARIES)", err);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<char[]> LoadEncryptedKernelFile(const std::string& path, std::size_t* length) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || st.st_size <= 0) return nullptr;
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  // One byte more than the text can need, so the text is always zero-terminated.
  std::unique_ptr<char[]> text(new (std::nothrow) char[size + 1]());
  if (!text) return nullptr;
  unsigned char key[16];
  std::memcpy(key, VQ::Util::Keys::kKernelFileKey, sizeof key);
  // Goes in as the file size and comes back as the length of the plain text.
  std::size_t plain = size;
  const int status =
      DecipherKernelFile(reinterpret_cast<unsigned char*>(text.get()), &plain, path.c_str(), key);
  std::memset(key, 0, sizeof key);
  if (status != kKernelFileOk) {
    std::printf("[error] kernel file %s does not decipher (%d)\n", path.c_str(), status);
    return nullptr;
  }
  // Written on success only; a caller that gets null finds its length unchanged.
  if (length) *length = plain;
  return text;
}

bool OCLProgramSource::LoadOrBuildBinary(const std::string& cacheFolder, OCLGPUEnv* env,
                                         bool forceRebuild) {
  // Without an outside buffer the shared routine returns false before it touches the environment.
  // The buffer has to live only for this call, as the record keeps its own copy of the binary.
  return LoadOrBuild(outsideSource, outsideSource ? outsideSourceLength : 0, cacheFolder, env,
                     forceRebuild);
}

bool OCLProgramSource::LoadOrBuildBinaryFromText(const std::string& cacheFolder, OCLGPUEnv* env,
                                                 bool forceRebuild) {
  // The same length feeds the key and the compiler, so bytes after the first zero affect neither.
  const std::size_t length = std::strlen(sourceText.c_str());
  return LoadOrBuild(sourceText.c_str(), length, cacheFolder, env, forceRebuild);
}

bool OCLProgramSource::LoadOrBuild(const char* text, std::size_t length,
                                   const std::string& cacheFolder, OCLGPUEnv* env,
                                   bool forceRebuild) {
  if (!env || !text) return false;
  const std::string path = VQ::Ocl::CacheFilePath(cacheFolder, *env, cacheName);
  if (path.empty()) {
    std::printf("[error] no kernel cache file for \"%s\" in \"%s\"\n", cacheName.c_str(),
                cacheFolder.c_str());
    return false;
  }
  const std::string keyPath = path + ".key";
  const std::string key = CacheKey(text, length, *env);
  std::vector<unsigned char> stored;
  // A forced rebuild short-circuits here and reads no file. Otherwise the binary must exist and
  // its key must equal the new one, so a changed text or driver version leads to a build.
  const bool current = !forceRebuild && IsRegularFile(path) && ReadWholeFile(keyPath, stored) &&
                       std::string(stored.begin(), stored.end()) == key;
  if (!current) {
    cl_int err = CL_SUCCESS;
    const char* sources[] = {text};
    const std::size_t lengths[] = {length};
    VQ::Ocl::ClProgram program(
        Cl().CreateProgramWithSource(env->context(), 1, sources, lengths, &err));
    if (err != CL_SUCCESS || !program) {
      PrintClError("clCreateProgramWithSource", err);
      return false;
    }
    cl_device_id device = env->device();
    // Counted ahead of the call, so failed builds are included.
    ++buildCount_;
    err = Cl().BuildProgram(program.get(), 1, &device, nullptr, nullptr, nullptr);
    if (err != CL_SUCCESS) {
      std::printf("[error] fail to build program\n");
      PrintBuildLog(program.get(), device);
      return false;
    }
    std::vector<unsigned char> built;
    if (!FetchBinary(program.get(), device, built)) return false;
    // The key goes last: if writing the binary fails, no new key appears that would present an
    // older binary as current.
    if (!VQ::Platform::EnsurePrivateDir(cacheFolder) ||
        !VQ::Platform::WritePrivateFile(path, built.data(), built.size()) ||
        !VQ::Platform::WritePrivateFile(keyPath, key.data(), key.size())) {
      std::printf("[error] cannot write the kernel cache file %s\n", path.c_str());
      return false;
    }
  }
  std::vector<unsigned char> bytes;
  // Cache hits and fresh builds both load from the file. Until this read succeeds, a binary loaded
  // earlier stays in the record untouched.
  if (!ReadWholeFile(path, bytes)) return false;
  // The extra byte keeps the allocation non-empty even for an empty file; binarySize leaves it
  // out.
  binary.reset(new unsigned char[bytes.size() + 1]);
  std::copy(bytes.begin(), bytes.end(), binary.get());
  binarySize = bytes.size();
  return true;
}
