// The preset manager filling its list (StitchingParametersManageDlg::TransferDataToWindow):
// every "*.spf" file of the preset folder deciphered and parsed for its header. 200 presets
// written before the runs, each about 24 KB of XML as a preset of a 12-photo rig holds
// (camera, lens and optimisation values per photo), plus a few files that are no presets.
// Each run checks that the list shows exactly the presets. The target is 1 s for 200; nothing
// is judged by time. --small uses 20 presets for the smoke run. A run whose check fails makes
// the program exit with 1.
#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/support/gui_main.h"
#include "bench/support/run_errors.h"
#include "util/computeexpressions.h"
#include "velquin/presets/stitching_parameters_dlgs.h"

namespace {

int g_count = 200;
std::string g_folder;

std::string PresetXml(int n) {
  std::string xml = "<StitchParameters><version>7.00</version><Type>" + std::to_string(n % 4) +
                    "</Type><Date>2026-01-01 12:00</Date><Creator>bench</Creator><Images>";
  for (int photo = 0; photo < 12; ++photo) {
    xml += "<Image><Yaw>" + std::to_string(photo * 30.0) + "</Yaw><Pitch>0.5</Pitch>"
           "<Roll>-0.25</Roll><HFov>96.5</HFov><A>0.0012</A><B>-0.0031</B><C>0.0007</C>"
           "<D>1.5</D><E>-2.25</E><CenterX>2000</CenterX><CenterY>1500</CenterY>"
           "<Radius>1480</Radius>";
    for (int k = 0; k < 40; ++k) xml += "<Value" + std::to_string(k) + ">0.123456789</Value" + std::to_string(k) + ">";
    xml += "</Image>";
  }
  return xml + "</Images></StitchParameters>";
}

bool WritePresets(const std::string& dir) {
  g_folder = dir + "/stitchparam";
  if (!VQ::Platform::EnsurePrivateDir(g_folder)) return false;
  for (int n = 0; n < g_count + 3; ++n) {
    // The last three are no presets: plain text, an unknown version, a short file.
    const bool preset = n < g_count;
    const std::string path = g_folder + "/preset" + std::to_string(n) + ".spf";
    {
      std::ofstream out(path, std::ios::binary);
      if (preset) out << PresetXml(n);
      else if (n == g_count) out << "<StitchParameters><version>7.00</version></StitchParameters>";
      else if (n == g_count + 1) out << "<StitchParameters><version>8.00</version></StitchParameters>";
      else out << "1234567";
      if (!out) return false;
    }
    if (n == g_count || n == g_count + 2) continue;  // left plain
    if (!VQ::Util::Encrypt(wxString::FromUTF8(path))) return false;
  }
  return true;
}

void BM_ListPresets(benchmark::State& state) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
  {
    StitchingParametersManageDlg dialog(frame, "Manage Stitching Parameters");
    dialog.SetPresetFolder(wxString::FromUTF8(g_folder));
    for (auto _ : state) dialog.TransferDataToWindow();
    const int rows = dialog.GetList()->GetItemCount();
    if (rows != g_count) {
      const std::string why = std::to_string(rows) + " rows for " + std::to_string(g_count) + " presets";
      state.SkipWithError(why.c_str());
    }
    state.counters["presets"] = g_count;
  }
  frame->Destroy();
}
BENCHMARK(BM_ListPresets)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const auto own = [](const char* argument) {
    if (std::strcmp(argument, "--small") != 0) return false;
    g_count = 20;
    return true;
  };
  return VQ::Bench::GuiBenchmarkMain(argc, argv, "bench_presets", own,
                                     [](const std::string& dir) {
    if (!WritePresets(dir)) {
      std::fprintf(stderr, "the presets could not be written\n");
      return 1;
    }
    return VQ::Bench::RunBenchmarksFailingOnErrors();
  });
}
