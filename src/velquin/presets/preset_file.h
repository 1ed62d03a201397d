#pragma once
// The content of a stitching-parameter preset (".spf"): the camera, shift and panorama
// parameters of a finished stitch, an XML tree enciphered as a whole like a project file.
// Angles the records hold in degrees are stored in radians; the groups' children are taken by
// position (child k describes photo k), their values by name. Nothing here shows a window.
// Any thread; one tree per thread.
#include <wx/datetime.h>
#include <wx/string.h>

#include <string>
#include <vector>

#include "datamodel/records.h"
#include "util/keys.h"
#include "xml/xmlnode.h"

namespace velquin {

// What a preset is made of: entry k of each list describes enabled photo k.
struct PresetSource {
  int lens_type = 0;
  std::vector<SourceImage> images;
  std::vector<ImageParam> params;
  std::vector<ShiftParam> shifts;
  CommParam comm;
  wxString creator;
  wxDateTime when;
};

// The "Date" text: "Sun Dec 27 17:56:38 2026", English names whatever the locale.
wxString PresetDateText(const wxDateTime& when);
// The saving user's name: the system's, or "Unknown User".
wxString PresetCreatorName();

// The whole tree, "StitchingParameter" with version "7.00".
VQ::Xml::XmlNodePtr BuildPresetTree(const PresetSource& source);
// Writes the tree beside `path`, enciphers it there and renames it over `path`, so that an
// existing preset stays whole unless the new one is; the folder's last level is made when
// missing. False on any failure (nothing left behind then).
bool WritePresetTree(const VQ::Xml::XmlNodePtr& tree, const wxString& path,
                     const std::string& key = VQ::Util::Keys::kProjectCipherKey);

// A deciphered, parsed preset of a version this build reads.
struct PresetTree {
  int version = 0;  // 6 or 7
  int lens_type = -1;  // 0..3; -1 for a version-6 code this build does not know
  VQ::Xml::XmlNodePtr root;
};
enum class PresetReadError { kNone, kDecrypt, kParse, kVersion };
PresetReadError ReadPresetTree(const wxString& path, PresetTree& tree,
                               const std::string& key = VQ::Util::Keys::kProjectCipherKey);

// The children of a group of the root (0 for a missing group) and child k.
unsigned PresetGroupCount(const PresetTree& tree, const wxString& group);
VQ::Xml::XmlNodePtr PresetGroupChild(const PresetTree& tree, const wxString& group, unsigned k);

// "( %d, %d) " read back: x from the third character up to the comma, y after it without its
// last character; a part without digits is 0.
void ParsePresetCenter(const wxString& text, int32_t& x, int32_t& y);

// One "FisheyeProperty": the photo's centre and radius (into `info`) and its parameters.
void ReadPresetProperty(const VQ::Xml::XmlNodePtr& node, ImageInfo& info, ImageParam& param);
// One "FisheyeShiftProp", narrowed to the record's widths.
void ReadPresetShift(const VQ::Xml::XmlNodePtr& node, ShiftParam& shift);
// The "CommonParamProp" values over `comm` (a missing double reads as 0).
void ReadPresetCommon(const VQ::Xml::XmlNodePtr& node, CommParam& comm);

// The proposed file of a new preset: "<lens word> <count>_<k>.spf" in `folder` with the
// smallest k from 1 that names no file there; "" for a lens type outside 0..3.
wxString ProposePresetPath(const wxString& folder, int lens_type, int count);

}  // namespace velquin
