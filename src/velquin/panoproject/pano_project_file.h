#pragma once
// The panorama project on disk: the enciphered XML project file "<name>.vqp" and its data
// folder "<name>_vqp" beside it (the unedited preview "pano/pano.tif" with scrambled rows, a
// copy of the raw cache file "pano/<cache file name>", the patches "c&f/ceil.png" and
// "c&f/floor.png", and the preview's edit file "<name>.pe").
//
// A stored cache path is never written or deleted: opening copies the data folder's cache into
// a new file of the caller's own folder, found by the stored name's last path component.
//
// Threads: the GUI thread (the preview and patches are wxImages).
#include <functional>
#include <string>

#include <wx/image.h>
#include <wx/string.h>

#include "xml/xmlnode.h"

namespace velquin {

struct SaveHooks;

// What the panorama project file and its data folder hold.
struct PanoProjectData {
  wxString Source;  // the imported panorama
  wxString Temp;    // the raw cache file
  int Width = 0, Height = 0, LastWidth = 0, LastHeight = 0;
  int ClipX = 0, ClipY = 0, ClipWidth = 0, ClipHeight = 0;
  double HFov = 0.0;
  int Type = 0;
  int Bit = 0;
  int CeilDegree = 0, FloorDegree = 0;
  double Longitude = 0.0, Latitude = 0.0, NorthPan = 0.0;
  bool Skew = false;
  wxImage Preview;  // the unedited preview, plain rows; saved only when valid
  wxImage Ceiling, Floor;
  std::string DataFolder;  // where an opened project's data was read from
};

// "<folder>/<name without extension>_vqp" for the project file `path`.
std::string PanoProjectDataFolder(const std::string& path);

// The leading decimal number of a version text ("10.03" is 10.03); ok false without one.
double DecimalVersion(const wxString& text, bool& ok);

// The refusal of a panorama project by its Name and Version ("" when accepted), untranslated.
// Versions compare as whole decimal numbers: with "10.03", "10.3" is newer. A version that is
// not a number is refused as outdated.
const char* CheckPanoProjectVersion(const wxString& name, const wxString& version,
                                    const wxString& product, const wxString& app_version);

VQ::Xml::XmlNodePtr BuildPanoProjectTree(const PanoProjectData& data, const std::string& path,
                                         const wxString& product, const wxString& version,
                                         const wxString& build);

// Writes the project file and data folder for `path` as SaveProjectFiles does; `write_edit_file`
// (may be empty) writes the edit file. False with the reason in `error` (in the user's
// language) when anything failed, the raw cache file missing or not copied included; the
// previous project is then unchanged.
bool SavePanoProject(const PanoProjectData& data, const std::string& path,
                     const wxString& product, const wxString& version, const wxString& build,
                     const std::function<bool(const wxString&)>& write_edit_file,
                     std::string& error);
bool SavePanoProject(const PanoProjectData& data, const std::string& path,
                     const wxString& product, const wxString& version, const wxString& build,
                     const SaveHooks& hooks, std::string& error);

enum class PanoProjectRead { kOk, kUnreadable, kRefused };

// Reads `path` into `data`. kUnreadable: not deciphered or not XML (nothing to show);
// kRefused: `refusal` holds the untranslated reason. On kOk `data.DataFolder` is the folder
// that belongs to the file (SettleDataFolder), `data.Preview` its "pano.tif" still scrambled
// (empty when missing), `data.Temp` the stored cache path.
PanoProjectRead ReadPanoProject(const std::string& path, const wxString& product,
                                const wxString& app_version, PanoProjectData& data,
                                std::string& refusal);

// Copies the data folder's cache copy named by `stored_temp`'s last component into a new file
// of `cache_folder` (created exclusively, 0600) and returns its path; "" when the name is not a
// plain file name, the copy is missing or not a regular file, or the copy fails. Then
// `problem` (may be null) says why, in the user's language, naming the file; it is logged too.
wxString RestorePanoCache(const std::string& data_folder, const wxString& stored_temp,
                          const wxString& cache_folder, wxString* problem = nullptr);

// ReadPanoProject, then, when the project names a cache (`data.Temp` not empty),
// RestorePanoCache into `cache_folder`, the copy made while the preview and patches load.
// On kOk `restored` is the new cache file, or "" with `problem` saying why when the named cache
// could not be restored; both "" when the project names none.
PanoProjectRead OpenPanoProject(const std::string& path, const wxString& product,
                                const wxString& app_version, const wxString& cache_folder,
                                PanoProjectData& data, wxString& restored, wxString& problem,
                                std::string& refusal);

}  // namespace velquin
