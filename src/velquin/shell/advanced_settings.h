#pragma once
// The values the advanced settings dialog edits, and its rules, without any window: the
// record the frame fills from the settings and writes back after OK, the validation, the
// defaults and the temporary-folder fix-up. Any thread.
#include <wx/string.h>

class Configuration;

namespace velquin {

// Blender/SmartBlender/Param as "Restore Defaults" puts it back.
inline constexpr char kDefaultSmartBlendParam[] = "-MinSize 0 -TSmooth 4 -WrapMode 1";
// The interval the automatic-update box stands for when checked.
inline constexpr int kCheckedUpdateInterval = 5;

struct AdvancedSettings {
  int CheckForUpdateInterval = 0;  // > 0: automatic update check on
  wxString TempPath;
  bool PreferUsingGPU = true;
  bool OwnBlender = true;  // false: the external SmartBlend program
  wxString SmartBlendPath;
  wxString SmartBlendParam;

  // CheckForUpdateInterval, TempPath, Acceleration/PreferUsingGPU, Blender/Default,
  // Blender/SmartBlender/Path and Blender/SmartBlender/Param.
  static AdvancedSettings From(const Configuration& settings);
  // The six values back into the settings, in that order.
  void WriteTo(Configuration& settings) const;
};

// Valid unless SmartBlend is chosen without its program, or else the temporary folder is
// empty. Neither path is checked on disk.
bool AdvancedValuesValid(bool smartblend_chosen, const wxString& smartblend_path,
                         const wxString& temp_path);
// The picked folder's "temp" sub-folder: "/" joins unless the folder ends with one.
wxString TempSubFolder(const wxString& picked);
// The interval after OK: 5 when the box is checked, else 0.
int IntervalFromCheckBox(bool checked);

}  // namespace velquin
