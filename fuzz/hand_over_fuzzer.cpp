// The running instance's reading of a later start's hand-over: the topic of the connection and
// the execute request's data in one of the IPC formats (the first byte chooses it; the topic
// runs to the first LF). What is taken must be an absolute path without zero bytes that fits
// the request's limit.
#include <wx/ipc.h>
#include <wx/string.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "velquin/shell/hand_over_request.h"

namespace {

constexpr std::size_t kMaxInput = 2 * velquin::HandOver::kMaxRequest + 64;
const wxIPCFormat kFormats[] = {wxIPC_UTF8TEXT, wxIPC_TEXT, wxIPC_UNICODETEXT, wxIPC_PRIVATE,
                                wxIPC_FILENAME, wxIPC_INVALID};

std::string Request(char format, const std::string& topic, const std::string& path) {
  return std::string(1, format) + topic + "\n" + path + std::string(1, '\0');
}

}  // namespace

void VqFuzzSetUp() {}

std::vector<FuzzSeed> VqFuzzSeeds() {
  // Absolute paths as a start would send them, inside this machine's temporary folder.
  const std::string temp = std::filesystem::temp_directory_path().string();
  return {
      {"project.bin", Request(0, "only-one", temp + "/Panoramas/hall.vqp")},
      {"utf8.bin", Request(0, "ONLY-ONE", temp + "/Z\xC3\xBCrich/p.vqp")},
      {"text.bin", Request(1, "only-one", temp + "/a b.vqp")},
      {"relative.bin", Request(0, "only-one", "projects/p.vqp")},
      {"inner-zero.bin", Request(0, "only-one", std::string("/a\0/b", 5))},
      {"other-topic.bin", Request(0, "only-two", "/p.vqp")},
      {"private.bin", Request(3, "only-one", "/p.vqp")},
      {"too-long.bin", Request(0, "only-one", "/" + std::string(velquin::HandOver::kMaxRequest, 'a'))},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  const wxIPCFormat format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
  const char* rest = reinterpret_cast<const char*>(data) + 1;
  const std::size_t rest_size = size - 1;
  const void* lf = std::memchr(rest, '\n', rest_size);
  const std::size_t topic_size = lf ? static_cast<const char*>(lf) - rest : rest_size;
  velquin::HandOver::AcceptsTopic(wxString::FromUTF8(rest, topic_size));
  const char* request = lf ? rest + topic_size + 1 : rest + rest_size;
  const std::size_t request_size = lf ? rest_size - topic_size - 1 : 0;

  const wxString path = velquin::HandOver::RequestedPath(request, request_size, format);
  if (path.empty()) return 0;
  const std::string utf8 = path.utf8_string();
  if (utf8[0] != '/' || utf8.find('\0') != std::string::npos ||
      utf8.size() + 1 > velquin::HandOver::kMaxRequest) {
    __builtin_trap();
  }
  return 0;
}
