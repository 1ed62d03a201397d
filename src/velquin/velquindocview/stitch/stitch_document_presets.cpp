// The stitching-parameter presets of the stitch document: saving the last stitch's parameters,
// the submenu of the presets that fit the project, stitching with one, the preset manager and
// the optimiser parameter dump. GUI thread only.
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/optimize/optimizer_params.h"
#include "velquin/presets/model/preset_rules.h"
#include "velquin/presets/preset_file.h"
#include "velquin/presets/stitching_parameters_dlgs.h"
#include "velquin/production/cube/pano_sizes.h"
#include "velquin/stitchjob/stitch_job.h"
#include "velquin/velquindocview/common/doc_jobs.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/velquindocview/stitch/stitch_preview_source.h"
#include "velquin/velquindocview/stitch/stitch_view_ids.h"

namespace velquin {
namespace {

namespace Ids = StitchViewIds;

// Carries stitching parameters between the document and .spf files. Saving gathers the enabled
// photos' parameters into a tree and writes it. Opening the menu rebuilds the submenu from the
// files that fit the project, and choosing an entry turns its label back into a path for
// ApplyPresetFile, which reads and checks the preset and queues a StitchJob. These checks work on
// local copies, so a refused preset leaves the document's photos and parameters as they were. The
// name dialog and the manager can be replaced by functions shared by all documents.
const char kUnknownError[] =
    "Unknown Error! Please report this bug to Tavelle, thank you! (Don't forget the log file at "
    "root folder of application.)";

// Holds the replacement for the name dialog. It is empty until SetPresetNameDialog fills it, and
// an empty one makes ShowNameDialog open the real dialog. Being a local static, it is created on
// first use.
StitchDocument::PresetNameDialog& NameDialog() {
  static StitchDocument::PresetNameDialog dialog;
  return dialog;
}
StitchDocument::PresetManager& Manager() {
  static StitchDocument::PresetManager manager;
  return manager;
}

// The path is both the proposal and the answer. When the real dialog is cancelled it keeps the
// proposed value and the result is false.
bool ShowNameDialog(wxWindow* parent, const wxString& caption, wxString& path) {
  if (NameDialog()) return NameDialog()(parent, caption, path);
  SaveStitchingParametersDlg dialog(parent, path, caption);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath();
  return true;
}

// The two folders go in as starting points and come back as the user left them. With the built-in
// dialog they are read back however it was closed, since the result of ShowModal is not looked at.
void ShowManager(wxWindow* parent, const wxString& caption, const wxString& folder,
                 wxString& import_folder, wxString& export_folder) {
  if (Manager()) {
    Manager()(parent, caption, folder, import_folder, export_folder);
    return;
  }
  StitchingParametersManageDlg dialog(parent, caption);
  dialog.SetPresetFolder(folder);
  dialog.SetImportFolder(import_folder);
  dialog.SetExportFolder(export_folder);
  dialog.ShowModal();
  import_folder = dialog.GetImportFolder();
  export_folder = dialog.GetExportFolder();
}

bool SameRect(const ImageRect& a, const ImageRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// printf-style text without the user's locale: the numbers keep the point.
wxString CFormat(const char* format, ...) {
  // A longer text is cut to 511 characters and still ends properly, as vsnprintf returns the
  // length it wanted, not the length it wrote. The dump therefore formats small pieces and joins
  // them.
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return n > 0 ? wxString::FromAscii(buffer) : wxString();
}

}  // namespace

// Builds the dump as option lines. An empty result means that the optimiser has no values yet,
// which OnDumpOptimizerParams reports; a filled one begins with the size of the first photo.
wxString OptimizerDumpText(const OptimizerParams& p,
                           const std::vector<VeroDediOperation>& edits) {
  // The lines below read element 0 of these lists, so one empty list is enough to give up.
  // res_hfov is not among them, which is why its line checks for itself and writes 0.
  if (p.image_widths.empty() || p.image_heights.empty() || p.res_a.empty() || p.res_b.empty() ||
      p.res_c.empty() || p.res_d.empty() || p.res_e.empty() || p.res_yaw.empty() ||
      p.res_pitch.empty() || p.res_roll.empty()) {
    return wxString();
  }
  wxString text;
  text << CFormat("-wh %d %d\n", p.image_widths[0], p.image_heights[0]);
  text << CFormat("-type %d\n", p.image_type);
  text << CFormat("-abc %f %f %f\n", p.res_a[0], p.res_b[0], p.res_c[0]);
  text << CFormat("-de %f %f\n", p.res_d[0], p.res_e[0]);
  text << CFormat("-hfov %f\n", p.res_hfov.empty() ? 0.0 : p.res_hfov[0]);
  text << "-ypr";
  // The shortest of the three lists sets the count, so the loop stays inside all of them: with 4
  // yaws, 4 pitches and 3 rolls, three triples are written.
  const std::size_t photos =
      std::min({p.res_yaw.size(), p.res_pitch.size(), p.res_roll.size()});
  for (std::size_t i = 0; i < photos; ++i) {
    text << CFormat(" %f %f %f", p.res_yaw[i], p.res_pitch[i], p.res_roll[i]);
  }
  text << "\n";
  if (!p.control_points.empty()) {
    text << CFormat("-matchpts %u\n", static_cast<unsigned>(p.control_points.size()));
    for (std::size_t i = 0; i < p.control_points.size(); ++i) {
      const ImageMatch& m = p.control_points[i];
      // cp_errors may be shorter than the point list; points without an error value are written
      // with 0.
      text << CFormat("\t%d %d <%lf,%lf> <%lf,%lf> %d %f %f\n", m.image1, m.image2, m.x1, m.y1,
                      m.x2, m.y2, m.user_flag ? 1 : 0, static_cast<double>(m.weight),
                      i < p.cp_errors.size() ? static_cast<double>(p.cp_errors[i]) : 0.0);
    }
  }
  for (const VeroDediOperation& edit : edits) {
    // Just the turns of the sphere are dumped, and those without a matrix are passed over. The
    // nine values are written in stored order on one line, one line per turn.
    if (edit.kind != kVeroDediYawPitchRoll || !edit.matrix) continue;
    text << "-rotate_m";
    for (int i = 0; i < 9; ++i) text << CFormat(" %f", static_cast<double>(edit.matrix[i]));
    text << "\n";
  }
  return text;
}

// The replacement is static, so it holds for all stitch documents until it is set again; setting
// an empty function brings the real dialog back.
void StitchDocument::SetPresetNameDialog(PresetNameDialog dialog) {
  NameDialog() = std::move(dialog);
}
void StitchDocument::SetPresetManager(PresetManager manager) { Manager() = std::move(manager); }

void StitchDocument::OnSavePreset(wxCommandEvent&) {
  try {
    if (!pano_ready_) throw std::runtime_error("pano is not ready");
    const int n = data_model_.GetEnabledCount();
    // The three lists must match the number of photos enabled now. If four photos were stitched
    // and one has been disabled since, 4 is compared with 3 and the preset is refused, because the
    // parameters no longer belong to the selection.
    if (static_cast<int>(current_.ImageList.size()) != n ||
        static_cast<int>(current_.ParamList.size()) != n ||
        static_cast<int>(current_.ShiftParamList.size()) != n) {
      throw std::runtime_error("can not save stitch params");
    }
    // With no enabled photo there is no lens to ask for, so -1 is passed. An empty proposal is
    // then reported as an image type error.
    const int lens = n > 0 ? data_model_.GetEnabledImage(0).Info.Type : -1;
    wxString path = ProposePresetPath(VelquinApp::GetStitchParamDir(), lens, n);
    if (path.empty()) throw std::runtime_error("image type error");
    if (!ShowNameDialog(ViewFrame(), _("Save Stitching Parameters"), path)) return;
    if (!WritePresetFile(path)) throw std::runtime_error("save stitch params error");
    if (wxWindow* frame = ViewFrame()) {
      // Allocated with new because QueueEvent takes ownership and deletes the event after it has
      // been handled; it must not be touched after that call.
      auto* status = new vqSetStatusBarTextEvent();
      status->KeepAll();
      status->Texts[1] = _("Saving stitching parameters completed.");
      frame->GetEventHandler()->QueueEvent(status);
    }
  } catch (const std::exception& e) {
    // The exception's text doubles as the key of its translation, so rewording a throw above also
    // needs the message catalogue changed.
    ShowError(wxGetTranslation(wxString::FromUTF8(e.what())));
  } catch (...) {
    ShowError(wxGetTranslation(kUnknownError));
  }
}

// Takes the first n entries of the lists in current_, n being the number of enabled photos, and
// refuses when n is 0 or a list is shorter. The common parameters come from data_model_, not from
// current_. The result is false as well when the tree cannot be written.
bool StitchDocument::WritePresetFile(const wxString& path) const {
  PresetSource source;
  const int n = data_model_.GetEnabledCount();
  if (n <= 0) return false;
  source.lens_type = data_model_.GetEnabledImage(0).Info.Type;
  const auto count = static_cast<std::size_t>(n);
  if (current_.ImageList.size() < count || current_.ParamList.size() < count ||
      current_.ShiftParamList.size() < count) {
    return false;
  }
  source.images.assign(current_.ImageList.begin(), current_.ImageList.begin() + n);
  source.params.assign(current_.ParamList.begin(), current_.ParamList.begin() + n);
  source.shifts.assign(current_.ShiftParamList.begin(), current_.ShiftParamList.begin() + n);
  source.comm = data_model_.GetCommParam();
  source.creator = PresetCreatorName();
  source.when = wxDateTime::Now();
  return WritePresetTree(BuildPresetTree(source), path);
}

// A preset fits when it can be read, its lens type equals that of the first enabled photo and it
// has one PropertyGroup per enabled photo. A preset made from four photos is therefore not offered
// for a project with three.
bool StitchDocument::IsPresetForProject(const wxString& path) const {
  PresetTree tree;
  if (ReadPresetTree(path, tree) != PresetReadError::kNone) return false;
  const int n = data_model_.GetEnabledCount();
  if (n <= 0 || tree.lens_type < 0) return false;
  return tree.lens_type == data_model_.GetEnabledImage(0).Info.Type &&
         static_cast<int>(PresetGroupCount(tree, "PropertyGroup")) == n;
}

// Reads each .spf file of the folder to judge it, so the cost of opening the menu grows with the
// number of presets. The names come without the folder and in the order the directory gives them.
std::vector<wxString> StitchDocument::FittingPresets() const {
  std::vector<wxString> names;
  const wxString folder = VelquinApp::GetStitchParamDir();
  if (!wxDir::Exists(folder)) return names;
  wxLogNull quiet;  // an unreadable folder lists nothing
  wxDir dir;
  if (!dir.Open(folder)) return names;
  wxString name;
  for (bool more = dir.GetFirst(&name, "*.spf", wxDIR_FILES); more; more = dir.GetNext(&name)) {
    if (IsPresetForProject(folder + "/" + name)) names.push_back(name);
  }
  return names;
}

void StitchDocument::OnPresetMenuOpen(wxMenuEvent& event) {
  // Skipped before anything else, so that other handlers of the menu event still run whichever way
  // this one returns.
  event.Skip();
  wxMenu* menu = event.GetMenu();
  if (!menu) return;
  wxMenuItem* item = menu->FindItem(Ids::kStitchWithPreset);
  if (!item || !item->GetSubMenu()) return;
  wxMenu* sub = item->GetSubMenu();
  while (sub->GetMenuItemCount() > 0) sub->Destroy(sub->FindItemByPosition(0));
  // Ids are given out in listing order and hold until the submenu is next rebuilt.
  // OnApplyPresetMenu therefore finds the preset by the item's label and not by counting ids.
  int id = kFirstPresetItem;
  for (const wxString& name : FittingPresets()) {
    // The id range limits the submenu; fitting presets beyond it are not listed.
    if (id > kLastPresetItem) break;
    // The label is the file name again when chosen: a "&" must not become a mnemonic.
    wxString label = name;
    // A file "a&b.spf" gets the label "a&&b.spf", and GetItemLabelText gives "a&b.spf" back.
    label.Replace("&", "&&");
    sub->Append(id++, label, wxString());
  }
  // With no fitting preset the parent entry is greyed out instead of opening an empty submenu.
  item->Enable(sub->GetMenuItemCount() > 0);
}

void StitchDocument::OnApplyPresetMenu(wxCommandEvent& event) {
  wxView* view = GetFirstView();
  wxFrame* frame = view ? dynamic_cast<wxFrame*>(view->GetFrame()) : nullptr;
  // The command event carries just an id, so the chosen item is looked up again through the
  // frame's menu bar. A missing view, frame, bar or item ends the command silently.
  wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
  wxMenuItem* item = bar ? bar->FindItem(Ids::kStitchWithPreset) : nullptr;
  if (!item || !item->GetSubMenu()) return;
  wxMenuItem* chosen = item->GetSubMenu()->FindItem(event.GetId());
  if (!chosen) return;
  // The label is a file name of the preset folder as listed; nothing else is opened.
  const wxString label = chosen->GetItemLabelText();
  // The label is split, "wide.spf" into "wide" and "spf", and the path is rebuilt inside the
  // preset folder. An empty result means the name was not accepted, and nothing is stitched.
  const wxString path = PresetFilePath(VelquinApp::GetStitchParamDir(),
                                       wxFileName(label).GetName(), wxFileName(label).GetExt());
  if (path.empty()) return;
  ApplyPresetFile(path);
}

// Runs in three stages: read the preset into local lists, check it against the enabled photos,
// then work out the output and queue the job. A failed check throws and is shown as a message
// before any job is made.
void StitchDocument::ApplyPresetFile(const wxString& path) {
  try {
    std::vector<SourceImage> photos;
    data_model_.GetEnabledImages(photos);
    std::vector<ImageParam> params(photos.size());
    std::vector<ShiftParam> shifts(photos.size());
    CommParam comm;
    if (photos.empty()) throw std::runtime_error("no stitch image");
    if (photos.size() == 1) throw std::runtime_error("single image stitch is not support now");
    const int bit_depth = photos[0].BitDepth;

    PresetTree tree;
    switch (ReadPresetTree(path, tree)) {
      case PresetReadError::kDecrypt: throw std::runtime_error("decrypt error");
      case PresetReadError::kParse: throw std::runtime_error("load param error");
      case PresetReadError::kVersion: throw std::runtime_error("param version error");
      case PresetReadError::kNone: break;
    }
    // Groups are paired with photos by position, the k-th group with the k-th enabled photo, so
    // the counts have to be equal before anything is read.
    if (PresetGroupCount(tree, "PropertyGroup") != photos.size()) {
      throw std::runtime_error("param num is not match");
    }
    for (unsigned k = 0; k < photos.size(); ++k) {
      SourceImage& photo = photos[k];
      // The preset is read into a copy of the photo's Info, which is clamped to the photo's own
      // size before it is put back.
      ImageInfo info = photo.Info;
      ReadPresetProperty(PresetGroupChild(tree, "PropertyGroup", k), info, params[k]);
      const ImageRect shown = photo.GetRect();
      info.Clamp(shown.width, shown.height);
      photo.Info = info;
      // A preset made for larger photos is refused: a width of 6000 does not fit a photo 4000
      // wide. Smaller values pass this check.
      if (params[k].Width > shown.width || params[k].Height > shown.height) {
        throw std::runtime_error("The selected parameter does not match the current project.");
      }
    }
    if (PresetGroupCount(tree, "ShiftGroup") != photos.size()) {
      throw std::runtime_error("shift param num is not match");
    }
    for (unsigned k = 0; k < photos.size(); ++k) {
      ReadPresetShift(PresetGroupChild(tree, "ShiftGroup", k), shifts[k]);
    }
    if (PresetGroupCount(tree, "CommonParamGroup") != 1) {
      throw std::runtime_error("common param num is not match");
    }
    ReadPresetCommon(PresetGroupChild(tree, "CommonParamGroup", 0), comm);
    // All photos must share the full and the valid rectangle of the first one, position included.
    // The comparison comes after the loop above, so it sees the photos with the preset's Info
    // applied.
    const ImageRect r0 = photos[0].GetRect(), v0 = photos[0].GetValidRect();
    for (const SourceImage& photo : photos) {
      if (!SameRect(photo.GetRect(), r0) || !SameRect(photo.GetValidRect(), v0)) {
        throw std::runtime_error("stitch image resolution is not the same");
      }
    }

    Configuration* config = Configuration::Instance();
    // When the default blender is not chosen, the job is asked for layers. The same flag is
    // inverted for the progress event below.
    const bool layered = !config->Blender.Default;
    OptimizerParams optimizer = BuildOptimizeParams(params, comm);
    optimizer.work_folder = (VelquinApp::GetTempDir() + "/").utf8_string();
    PanoOutputSpec spec;
    spec.type = pano_info_.Type;
    spec.littlePlanetFlag = config->LittlePlanet.IsMinus90 ? 1 : 0;
    // The size is found in two steps: GetBestSize derives one from the photos and the optimiser
    // parameters, and GetDefaultPanoSize turns it into the size to render for the panorama type.
    // The crop then covers the whole picture.
    int best_w = 0, best_h = 0;
    GetBestSize(photos, params, optimizer, spec.type, best_w, best_h);
    int width = 0, height = 0;
    GetDefaultPanoSize(spec.type, best_w, best_h, width, height);
    spec.width = width;
    spec.height = height;
    spec.cropX = 0;
    spec.cropY = 0;
    spec.cropWidth = width;
    spec.cropHeight = height;
    spec.fit = false;
    std::vector<GpuDeviceInfo> gpus;
    if (config->Acceleration.PreferUsingGPU) gpus = VelquinApp::GetGpuDevices();
    // Set after ReadPresetCommon, so it holds whatever the preset file says.
    comm.IgnoreMasks = 1;
    const wxString output = VelquinApp::GetTempDir() + "/pano.tif";

    vqShowProgressEvent progress(_("Please wait a moment..."), _("Make Pano"), !layered, true);
    // Handled at once by the view, so the progress request is dealt with before the job is added.
    if (wxView* view = GetFirstView()) view->ProcessEvent(progress);
    AddJob(jobs_->Make<AlgWrapper::StitchJob>(FirstView(), photos, params, shifts, gpus, comm,
                                              spec, optimizer, output, layered, false, bit_depth));
  } catch (const std::exception& e) {
    ShowError(wxGetTranslation(wxString::FromUTF8(e.what())));
  } catch (...) {
    ShowError(wxGetTranslation(kUnknownError));
  }
}

void StitchDocument::OnManagePresets(wxCommandEvent&) {
  Configuration* config = Configuration::Instance();
  // The manager works on copies of the two remembered folders, which are stored again after it has
  // closed.
  wxString import_folder = config->Last.ImportStitchParaPath;
  wxString export_folder = config->Last.ExportStitchParaPath;
  ShowManager(ViewFrame(), _("Manage Stitching Parameters"), VelquinApp::GetStitchParamDir(),
              import_folder, export_folder);
  config->Last.ImportStitchParaPath = import_folder;
  config->Last.ExportStitchParaPath = export_folder;
}

void StitchDocument::OnDumpOptimizerParams(wxCommandEvent&) {
  const wxString path = VelquinApp::GetUserDataDir() + "/stitchparam/simple_opt_param.txt";
  wxFFile file;
  {
    // Silences wxWidgets' own message for a failed open, since the box below tells the user. The
    // block ends right after, so later errors are logged again.
    wxLogNull quiet;
    if (!file.Open(path, "w")) {
      UiPrompts::Get().ShowMessage(ViewFrame(), "Open simple parameters file error!", "Message",
                                   wxOK | wxCENTRE);
      return;
    }
  }
  const OptimizerParams p = data_model_.GetOptimizerParams();
  // Without a preview there are no edits, and the dump simply has no rotation lines.
  const VeroDediSnapshot edits = Preview() ? Preview()->GetEditOperations() : VeroDediSnapshot();
  const wxString text = OptimizerDumpText(p, edits.operations());
  if (text.empty()) {
    file.Close();
    UiPrompts::Get().ShowMessage(ViewFrame(), "optparam not ready!", "Message", wxOK | wxCENTRE);
    return;
  }
  // The length is counted in UTF-8 bytes, not in characters, to match the buffer being written.
  file.Write(text.utf8_string().c_str(), text.utf8_string().size());
  // Closed before the question, so the text is written out when the folder is opened.
  file.Close();
  if (UiPrompts::Get().ShowMessage(ViewFrame(), "Do you want to open the directory?",
                                   VelquinApp::GetAppTitle(), wxYES_NO | wxCENTRE) == wxYES) {
    VelquinApp::OpenFolder(wxFileName(path).GetPath());
  }
}

}  // namespace velquin
