// Project and preset files: the deciphering of the file and the XML reading of the result.
#include <string>
#include <vector>

#include <wx/string.h>

#include "fuzz/fuzz_support.h"
#include "util/computeexpressions.h"
#include "xml/xmlnode.h"

namespace {

constexpr std::size_t kMaxInput = 1u << 20;

// A project file as the writers leave it: the XML text enciphered in place.
std::string Enciphered(const std::string& name, const std::string& xml) {
  const std::string path = vqfuzz::WriteScratch(
      name, reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
  VQ::Util::Encrypt(wxString::FromUTF8(path.c_str()));
  return vqfuzz::ReadWholeFile(path);
}

}  // namespace

void VqFuzzSetUp() {}

std::vector<FuzzSeed> VqFuzzSeeds() {
  return {
      {"project.vqp",
       Enciphered("seed1", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Project Version=\"7\">"
                           "<Images><Image FileName=\"a.jpg\" Yaw=\"1.5\"/></Images></Project>\n")},
      {"preset.vqp", Enciphered("seed2", "<Preset Type=\"Normal\"><Blend>1</Blend></Preset>")},
      {"short.vqp", "1234567"},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  const std::string path = vqfuzz::WriteScratch("input.vqp", data, size);
  wxString text;
  if (!VQ::Util::DecryptFileToString(wxString::FromUTF8(path.c_str()), &text)) return 0;
  VQ::Xml::XmlNodePtr node = VQ::Xml::NewElement();
  VQ::Xml::ParseString(node, text);
  return 0;
}
