/*
 * Refuses unusable conversion input and cuts the source list into the groups a run works through.
 * CheckInputs and CheckOutputFormat report a refusal only by throwing StConv_Constraints, so a
 * normal return means their rules hold. Both look at files through a callable passed in, by
 * default the vigra header readers here. MakeOutputFolder returns a name relative to the
 * destination, the form BuildConversionGroups joins to its own destination argument.
 */
#include "velquin/standardization/conversion_checks.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <vigra/imageinfo.hxx>

#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <string>

namespace velquin {

// The count 5 is repeated as a literal in CheckOutputFormat and BuildConversionGroups, so a new
// format has to change those range tests too.
const char* const kOutputFormats[5] = {"auto", "jpg", "bmp", "png", "tif"};

wxString WithTrailingSlash(const wxString& folder) {
  return folder.EndsWith("/") ? folder : folder + "/";
}

wxSize ReadImageSize(const wxString& path) {
  try {
    const vigra::ImageImportInfo info(path.utf8_string().c_str());
    return wxSize(info.width(), info.height());
  } catch (...) {
    return wxSize(1, 1);
  }
}

namespace {

// The text is the untranslated message, looked up at run time, so the callers' literals must match
// the catalog keys.
StConv_Constraints NotOfType(int code, const wxString& path, const char* text) {
  return StConv_Constraints(code, path + " " + wxGetTranslation(text));
}

}  // namespace

void CheckInputs(int type, const std::vector<wxString>& sources, const wxString& destination,
                 const ImageSizeReader& size_of) {
  if (sources.empty()) throw StConv_Constraints(0, _("No source images!"));
  std::vector<wxSize> sizes;
  // Sizes are read once, up front, so sizes[i] belongs to sources[i] in every rule below.
  for (const wxString& s : sources) sizes.push_back(size_of(s));
  if (type == 0) {
    if (sources.size() % 6 != 0)
      throw StConv_Constraints(2, _("The count of cube face images is not a multiple of 6!"));
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (sizes[i].x != sizes[i].y) throw NotOfType(3, sources[i], "is not a 1:1 type image!");
    }
    int reference = 0;
    for (std::size_t j = 0; j < sources.size(); ++j) {
      // Each group of six sets its own reference, so groups may differ in size from each other. A
      // mismatch at j = 8 is reported as group 8 / 6 + 1 = 2. Comparing widths is enough because
      // every face has already proved square.
      if (j % 6 == 0) {
        reference = sizes[j].x;
      } else if (sizes[j].x != reference) {
        throw StConv_Constraints(
            -1, wxString::Format(_("The size of %drd group images are not consistent!"),
                                 static_cast<int>(j / 6 + 1)));
      }
    }
  } else {
    for (std::size_t i = 0; i < sources.size(); ++i) {
      const int w = sizes[i].x;
      const int h = sizes[i].y;
      // Multiplying keeps the ratio exact: 601 x 100 is refused, whereas the integer division 601
      // / 100 would give 6.
      if (type == 1 && w != 6 * h) throw NotOfType(6, sources[i], "is not a 6:1 type image!");
      if (type == 2 && h != 6 * w) throw NotOfType(4, sources[i], "is not a 1:6 type image!");
      if (type == 3 && w != h) throw NotOfType(3, sources[i], "is not a 1:1 type image!");
      if (type == 4 && w != 2 * h) throw NotOfType(5, sources[i], "is not a 2:1 type image!");
    }
  }
  if (destination.empty())
    throw StConv_Constraints(1, _("Please select or create a destination folder!"));
}

wxString MakeOutputFolder(const wxString& destination, const wxDateTime& now) {
  wxLogNull quiet;  // the caller shows its own message
  const wxString parent = WithTrailingSlash(destination);
  const wxString stem = "_stconv" + now.Format("%Y%m%d%H%M%S");
  if (wxFileName::DirExists(parent) ||
      wxFileName::Mkdir(parent, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) {
    // Made here and nowhere else: a run started in the same second gets the next number.
    for (int n = 1; n <= 1000; ++n) {
      const wxString name = n == 1 ? stem : stem + wxString::Format("_%d", n);
      // mkdir tests and creates in one step, so two runs cannot both take a name.
      if (::mkdir((parent + name).utf8_string().c_str(), 0777) == 0) return name + "/";
      // Other errors, such as a missing permission, would recur for every number, so they go
      // straight to code 7.
      if (errno != EEXIST) break;
    }
  }
  throw StConv_Constraints(7, _("Unknown errors occurred when trying to create new folder!"));
}

void CheckOutputFormat(int format, const std::vector<wxString>& sources,
                       const BitsReader& bits_of) {
  // The range test comes first to keep the index valid, and wxString makes this a comparison of
  // text, not of pointers.
  if (format < 0 || format >= 5 || wxString(kOutputFormats[format]) != "png") return;
  for (const wxString& s : sources) {
    if (bits_of(s) == 32) {
      throw StConv_Constraints(
          8, wxString::Format(_("%s has 32 bits per channel, which a PNG file cannot hold: "
                                "choose TIFF, JPEG or BMP as the output format."),
                              s));
    }
  }
}

int ReadBitsPerSample(const wxString& path) {
  try {
    const vigra::ImageImportInfo info(path.utf8_string().c_str());
    const std::string type = info.getPixelType();
    return type == "UINT8" ? 8 : type == "UINT16" ? 16 : type == "UINT32" ? 32 : 0;
  } catch (...) {
    return 0;
  }
}

std::vector<ConversionGroup> BuildConversionGroups(int type, const std::vector<wxString>& sources,
                                                   int format, const wxString& destination,
                                                   const wxString& folder_name,
                                                   const wxString& temp_dir) {
  std::vector<ConversionGroup> groups;
  const wxString folder = WithTrailingSlash(destination) + folder_name;
  const std::size_t step = type == 0 ? 6 : 1;
  std::set<wxString> used;  // output base names taken
  // Only full groups are built: 13 cube faces would give two groups and leave the last face out.
  for (std::size_t g = 0; g + step <= sources.size(); g += step) {
    const wxFileName first(sources[g]);
    const wxString ext =
        format > 0 && format < 5 ? wxString(kOutputFormats[format]) : first.GetExt();
    wxString base = type == 0 ? wxString::Format("cube_%d", static_cast<int>(g / 6))
                              : first.GetName();
    // Names are compared without extension, so a/p.jpg and b/p.png become p and p_2. For sources
    // p, p_2, p the third finds p_2 taken and becomes p_3.
    if (used.count(base)) {
      int n = 2;
      while (used.count(base + wxString::Format("_%d", n))) ++n;
      base += wxString::Format("_%d", n);
    }
    used.insert(base);
    ConversionGroup group{temp_dir, folder, ext, base + "." + ext};
    for (std::size_t k = 0; k < step; ++k) group.push_back(sources[g + k]);
    groups.push_back(group);
  }
  return groups;
}

}  // namespace velquin
