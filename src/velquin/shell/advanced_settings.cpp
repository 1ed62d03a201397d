/*
 * Moves six values between the live settings and a detached record, and holds the small rules
 * applied to them. From and WriteTo mirror each other, so a field added to one needs its line in
 * the other or an edit is lost.
 */
#include "velquin/shell/advanced_settings.h"

#include "velquin/app/configuration.h"

namespace velquin {

AdvancedSettings AdvancedSettings::From(const Configuration& settings) {
  AdvancedSettings a;
  a.CheckForUpdateInterval = settings.CheckForUpdateInterval;
  a.TempPath = settings.TempPath;
  a.PreferUsingGPU = settings.Acceleration.PreferUsingGPU;
  a.OwnBlender = settings.Blender.Default;
  a.SmartBlendPath = settings.Blender.SmartBlender.Path;
  a.SmartBlendParam = settings.Blender.SmartBlender.Param;
  return a;
}

void AdvancedSettings::WriteTo(Configuration& settings) const {
  settings.CheckForUpdateInterval = CheckForUpdateInterval;
  settings.TempPath = TempPath;
  settings.Acceleration.PreferUsingGPU = PreferUsingGPU;
  settings.Blender.Default = OwnBlender;
  settings.Blender.SmartBlender.Path = SmartBlendPath;
  settings.Blender.SmartBlender.Param = SmartBlendParam;
}

bool AdvancedValuesValid(bool smartblend_chosen, const wxString& smartblend_path,
                         const wxString& temp_path) {
  // The program's path counts only while SmartBlend is chosen: an empty one passes with false and
  // fails with true.
  if (smartblend_chosen && smartblend_path.empty()) return false;
  return !temp_path.empty();
}

wxString TempSubFolder(const wxString& picked) {
  // "/data" gives "/data/temp", and "/" gives "/temp" without a doubled slash.
  return picked.EndsWith("/") ? picked + "temp" : picked + "/temp";
}

int IntervalFromCheckBox(bool checked) { return checked ? kCheckedUpdateInterval : 0; }

}  // namespace velquin
