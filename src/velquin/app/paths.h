#pragma once
// Small shared helpers of the application shell: joining folder names and the start-up
// setters of the application's answers. Threads: any.
#include <wx/string.h>

#include <vector>

#include "oclgpubaseitem/gpu_device_info.h"

namespace velquin {

// The folder and the name joined with one "/" (the name alone for an empty folder).
wxString JoinPath(const wxString& folder, const wxString& name);
// The folder with one trailing "/".
wxString WithSlash(const wxString& folder);

// Start-up's setters of VelquinApp::GetLaunchDir and VelquinApp::GetGpuDevices.
void SetLaunchDir(const wxString& folder);
void SetGpuDevices(std::vector<GpuDeviceInfo> devices);

}  // namespace velquin
