// XML reading: text into node trees (and TinyXML documents); what was read must be writable
// and read back, and from then on writing and reading must not change it (the first read may
// still condense white space); the typed getters walk the tree's first paths.
#include <tinyxml.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "xml/xmlnode.h"

namespace {

constexpr std::size_t kMaxInput = 1u << 20;

// Reads every typed value along the first child of each level.
void WalkFirstPaths(const VQ::Xml::XmlNodePtr& root) {
  wxString path;
  VQ::Xml::XmlNodePtr at = root;
  for (int depth = 0; at && at->GetChildCount() > 0 && depth < VQ::Xml::kMaxXmlDepth; ++depth) {
    const VQ::Xml::XmlNodePtr child = at->GetChild(at->GetChildCount() - 1);
    if (!child) break;
    path += (path.empty() ? wxString() : wxString("/")) + child->GetName();
    VQ::Xml::GetInt(path, root);
    VQ::Xml::GetDouble(path, root);
    VQ::Xml::GetBool(path, true, root);
    VQ::Xml::GetString(path, root);
    at = child;
  }
}

}  // namespace

void VqFuzzSetUp() {}

std::vector<FuzzSeed> VqFuzzSeeds() {
  return {
      {"project.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Project Version=\"7\"><Images Count=\"2\">"
       "<Image FileName=\"a.jpg\" Enable=\"true\"><ImageParam Yaw=\"-12.5\" Pitch=\"0.25\" "
       "Hfov=\"60\"/></Image><Image FileName=\"b.jpg\"/></Images><!-- c --><Text><![CDATA[x<y]]>"
       "</Text></Project>\n"},
      {"mixed.xml", "<r x='1'>t<c/>u<d>&lt;&amp;&#x41;</d></r>"},
      {"utf8.xml", "<r\xC3\xA9 v=\"Z\xC3\xBCrich\">\xE2\x82\xAC</r\xC3\xA9>"},
      {"deep.xml", std::string(300, '<') + "a"},
      {"broken.xml", "<r><a></r>"},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TiXmlDocument doc;
  VQ::Xml::ParseDocument(doc, text);

  VQ::Xml::XmlNodePtr node = VQ::Xml::NewElement();
  if (!VQ::Xml::ParseString(node, wxString::FromUTF8(text.data(), text.size()))) return 0;
  WalkFirstPaths(node);
  // A tree the layer read is one it can write and read back.
  const std::string once = VQ::Xml::ToUtf8String(node);
  if (once.empty()) __builtin_trap();
  VQ::Xml::XmlNodePtr again = VQ::Xml::NewElement();
  if (!VQ::Xml::ParseString(again, wxString::FromUTF8(once.c_str()))) __builtin_trap();
  const std::string twice = VQ::Xml::ToUtf8String(again);
  VQ::Xml::XmlNodePtr third = VQ::Xml::NewElement();
  if (!VQ::Xml::ParseString(third, wxString::FromUTF8(twice.c_str()))) __builtin_trap();
  if (VQ::Xml::ToUtf8String(third) != twice) __builtin_trap();
  return 0;
}
