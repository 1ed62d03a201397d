// The panorama project's document: its members, queries, command enabling, the import's
// take-over and the ".vqp" file.
#include "velquin/velquindocview/pano/pano_document.h"

#include <unistd.h>

#include <wx/app.h>
#include <wx/cmdproc.h>
#include <wx/busyinfo.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <exiv2/image.hpp>

#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "scubicsphere/littleplanet.h"
#include "scubicsphere/raw_cache.h"
#include "scubicsphere/wx_image.h"
#include "velquin/tripod/remove_tripod_ex_dlg.h"
#include "threadpool/threadpool.h"
#include "velquin/convert/cube_sphere_job.h"
#include "velquin/convert/little_planet_job.h"
#include "velquin/littleplanet/little_planet_dlgs.h"
#include "velquin/stitchsettings/panorama_settings_dlg.h"
#include "velquin/events/status_routing.h"
#include "velquin/velquindocview/common/status_texts.h"
#include "velquin/inpaint/ceilfloor_patch.h"
#include "velquin/inpaint/wx_image_conv.h"
#include "velquin/loadpanojob/pano_type.h"
#include "velquin/panometa/pano_metadata.h"
#include "velquin/panoproject/pano_project_file.h"
#include "velquin/velquindocview/common/doc_commands.h"
#include "velquin/velquindocview/common/document_steps.h"
#include "velquin/velquindocview/common/doc_helpers.h"
#include "velquin/velquindocview/pano/pano_view.h"
#include "velquin/velquindocview/stitch/stitch_document.h"

namespace velquin {
namespace {

namespace Cmd = PanoCommands;

// Gives an image that is not Ok when the path is empty, the file is missing or its format is
// unreadable. Callers need no error path, only IsOk() before using the patch.
wxImage LoadPatch(const wxString& path) {
  wxImage image;
  if (path.empty() || !wxFileExists(path)) return image;
  wxLogNull quiet;  // a patch that does not load is simply absent
  image.LoadFile(path, wxBITMAP_TYPE_ANY);
  return image;
}

// A command's failure as the user sees it.
void RunCommand(const std::function<void()>& body) { RunDocumentCommand(nullptr, body); }

// The three cache depths, 8, 16 and 32 bits a channel. OnRemoveTripod picks one from Bit, and the
// overloads below lead the template code to the raw reader, writer and converter for that pixel
// type.
typedef vigra::RGBValue<unsigned char> RGB8;
typedef vigra::RGBValue<unsigned short> RGB16;
typedef vigra::RGBValue<unsigned int> RGB32;

// Reads the rectangle r out of a raw file whose whole picture is w by h pixels. A raw file has no
// header to check against, so a wrong w or h would read pixels from the wrong places.
void ReadFace(const wxString& p, int w, int h, const wxRect& r, vigra::CachedFileImage<RGB8>& f) {
  ReadRawRoiRGB8(p, w, h, r, f);
}
void ReadFace(const wxString& p, int w, int h, const wxRect& r, vigra::CachedFileImage<RGB16>& f) {
  ReadRawRoiRGB16(p, w, h, r, f);
}
void ReadFace(const wxString& p, int w, int h, const wxRect& r, vigra::CachedFileImage<RGB32>& f) {
  ReadRawRoiRGB32(p, w, h, r, f);
}
// Writes the face back with its top left corner at `at`. Here too w and h are the size of the
// whole raw picture, not of the face.
void WriteFace(const vigra::CachedFileImage<RGB8>& f, const wxString& p, int w, int h, const wxPoint& at) {
  WriteRawRoiRGB8(f, p, w, h, at);
}
void WriteFace(const vigra::CachedFileImage<RGB16>& f, const wxString& p, int w, int h, const wxPoint& at) {
  WriteRawRoiRGB16(f, p, w, h, at);
}
void WriteFace(const vigra::CachedFileImage<RGB32>& f, const wxString& p, int w, int h, const wxPoint& at) {
  WriteRawRoiRGB32(f, p, w, h, at);
}
// wxImage holds 8 bits a channel, so the 16 and 32 bit overloads lose depth. They serve the
// preview only; the face goes back to the cache through WriteFace at its full depth.
void ToPicture(const vigra::CachedFileImage<RGB8>& i, wxImage& p) { CachedRGB8ToWxImage(i, p); }
void ToPicture(const vigra::CachedFileImage<RGB16>& i, wxImage& p) { CachedRGB16ToWxImage(i, p); }
void ToPicture(const vigra::CachedFileImage<RGB32>& i, wxImage& p) { CachedRGB32ToWxImage(i, p); }

// The floor face (the sixth square of the strip) through the tripod dialog and back into the
// raw cache file; on OK its preview goes to `Temp` + ".jpeg", named in the event.
template <class Pixel>
void RemoveTripodOnFloor(const wxString& temp, int face, int preview_height, wxWindow* parent,
                         wxCommandEvent& event) {
  typedef vigra::CachedFileImage<Pixel> Image;
  Image floor(face, face);
  // The strip is six squares in one row. With a face of 1000 the file is 6000 by 1000 pixels and
  // the floor is the square from x = 5000 to 5999. The write below must use the same numbers to
  // put the face back where it came from.
  ReadFace(temp, 6 * face, face, wxRect(5 * face, 0, face, face), floor);
  RemoveTripodExDlg<Image> dialog(parent, floor);
  // A cancelled dialog leaves the cache file as it was, and the event, not skipped, goes no
  // further, so no later handler looks for a new preview.
  if (dialog.ShowModal() != wxID_OK) return;
  dialog.CopyWorkImage(floor);
  WriteFace(floor, temp, 6 * face, face, wxPoint(5 * face, 0));
  // The preview of the strip is as high as one face, so its height is the side of the small floor
  // picture: a 2400 by 400 preview takes a 400 by 400 floor. Without a preview height the face
  // keeps its full size.
  const int side = preview_height > 0 ? preview_height : face;
  Image small(side, side);
  ResizeCachedBilinear(floor, small,
                       VQ::SCubicSphere::CachedImageRegion<Pixel>{0, 0, &floor, face, face});
  wxImage picture;
  ToPicture(small, picture);
  const wxString path = temp + ".jpeg";
  if (!picture.SaveFile(path, wxBITMAP_TYPE_JPEG))
    throw std::runtime_error(wxTRANSLATE("save face preview error"));
  // The handlers after this one find the new floor picture by this path, and Skip is what lets the
  // event reach them. Both come last, so a failed save passes nothing on.
  event.SetString(path);
  event.Skip();
}

// A conversion job that keeps the cache file it rewrites: closing the project meanwhile cannot
// delete the file under it.
template <class J>
class HoldingCache : public J {
 public:
  // The first argument is the cache to hold; the rest go to the constructor of J unchanged. The
  // shared pointer is a second holder beside the document's own, so the file lives until both have
  // let go.
  template <class... Args>
  explicit HoldingCache(std::shared_ptr<PanoCacheFile> cache, Args&&... args)
      : J(std::forward<Args>(args)...), cache_(std::move(cache)) {}

 private:
  std::shared_ptr<PanoCacheFile> cache_;
};

// One fixed name in the temporary folder, given to the jobs of both conversion commands.
wxString PreviewFile() { return wxFileName(VelquinApp::GetTempDir(), "pano.tif").GetFullPath(); }

void ShowRefusal(const wxString& text) {
  UiPrompts::Get().ShowMessage(nullptr, text, VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
}

}  // namespace

// Runs when the last holder goes, which may be the document or a conversion job that outlived it.
// A file that is already gone (ENOENT) is no error, and any other failure is only logged, since a
// destructor must not throw.
PanoCacheFile::~PanoCacheFile() {
  if (!path_.empty() && ::unlink(path_.utf8_string().c_str()) != 0 && errno != ENOENT)
    wxLogError("Cannot delete the raw cache file %s.", path_);
}

// Lets wxWidgets create the document by its class information, which needs the constructor without
// arguments.
wxIMPLEMENT_DYNAMIC_CLASS(PanoDocument, wxDocument);

// Menu commands, events that bring questions or news, and the enabling of commands. A new command
// that depends on the panorama's state needs an EVT_UPDATE_UI line here and a case in
// OnUpdateCommandUI; without a case it is enabled for every type once a panorama is ready. The
// settings command has no such line, so that method does not govern it.
wxBEGIN_EVENT_TABLE(PanoDocument, wxDocument)
  EVT_MENU(Cmd::kSavePanorama, PanoDocument::OnSavePano)
  EVT_MENU(Cmd::kPublish, PanoDocument::OnPublishPano)
  EVT_MENU(Cmd::kShare, PanoDocument::OnSharePano)
  EVT_MENU(Cmd::kSphereCube, PanoDocument::OnConvertSphereCube)
  EVT_MENU(Cmd::kSphereLittlePlanet, PanoDocument::OnConvertLittlePlanet)
  EVT_VQ_EVENT(vqEVT_CONV_SC_OVER, vqConvSCOverEvent, PanoDocument::OnConvSCOver)
  EVT_VQ_EVENT(vqEVT_CONV_SL_OVER, vqConvSLOverEvent, PanoDocument::OnConvSLOver)
  EVT_MENU(kCmdRemoveTripod, PanoDocument::OnRemoveTripod)
  EVT_MENU(kCmdPanoramaSettings, PanoDocument::OnPanoramaSettings)
  EVT_MENU(Cmd::kPreview, PanoDocument::OnPreview)
  EVT_VQ_EVENT(vqEVT_LOAD_PANO_OVER, vqLoadPanoOverEvent, PanoDocument::OnLoadPanoOver)
  EVT_VQ_EVENT(vqEVT_GET_PANO_INFO, vqGetPanoInfoEvent, PanoDocument::OnGetPanoInfo)
  EVT_VQ_EVENT(vqEVT_DOCUMENT_MODIFIED, wxCommandEvent, PanoDocument::OnDocumentModified)
  EVT_VQ_EVENT(vqEVT_IS_CUBIC_PANO, vqIsCubicPanoEvent, PanoDocument::OnIsCubicPano)
  EVT_VQ_EVENT(vqEVT_GET_PANO_IMAGE, vqGetPanoImageEvent, PanoDocument::OnGetPanoImage)
  EVT_VQ_EVENT(vqEVT_GET_LT_IMAGE, vqGetLTImageEvent, PanoDocument::OnGetLTImage)
  EVT_VQ_EVENT(vqEVT_UPDATE_IMAGE_STATUS_BAR, vqUpdateImageStatusBarEvent,
               PanoDocument::OnUpdateImageStatusBar)
  EVT_VQ_EVENT(vqEVT_SET_PANO_RECT, vqSetPanoRectEvent, PanoDocument::OnSetPanoRect)
  EVT_VQ_EVENT(vqEVT_GET_CEIL_FLOOR, vqGetCeilFloorEvent, PanoDocument::OnGetCeilFloor)
  EVT_VQ_EVENT(vqEVT_SET_CEIL_FLOOR, vqSetCeilFloorEvent, PanoDocument::OnSetCeilFloor)
  EVT_VQ_EVENT(vqEVT_SET_CEIL_FLOOR_DEGREE, vqSetCeilFloorDegreeEvent,
               PanoDocument::OnSetCeilFloorDegree)
  EVT_VQ_EVENT(vqEVT_GET_GPS_INFO, vqGetGPSInfoEvent, PanoDocument::OnGetGPSInfo)
  EVT_VQ_EVENT(vqEVT_SET_GPS_INFO, vqSetGPSInfoEvent, PanoDocument::OnSetGPSInfo)
  EVT_UPDATE_UI(Cmd::kPreview, PanoDocument::OnUpdateCommandUI)
  EVT_UPDATE_UI(Cmd::kSavePanorama, PanoDocument::OnUpdateCommandUI)
  EVT_UPDATE_UI(Cmd::kPublish, PanoDocument::OnUpdateCommandUI)
  EVT_UPDATE_UI(Cmd::kShare, PanoDocument::OnUpdateCommandUI)
  EVT_UPDATE_UI(Cmd::kUpdatePanorama, PanoDocument::OnUpdateCommandUI)
  EVT_UPDATE_UI(Cmd::kSphereCube, PanoDocument::OnUpdateCommandUI)
  EVT_UPDATE_UI(Cmd::kSphereLittlePlanet, PanoDocument::OnUpdateCommandUI)
  EVT_UPDATE_UI(kCmdRemoveTripod, PanoDocument::OnUpdateCommandUI)
wxEND_EVENT_TABLE()

PanoDocument::PanoDocument() {
  // A new project starts with the ceiling and floor patches and angles kept in the configuration.
  // DoOpenDocument replaces all four with the project's own.
  const Configuration* config = Configuration::Instance();
  CeilingImage = LoadPatch(config->LastCeilingFloor.Ceiling.Path);
  FloorImage = LoadPatch(config->LastCeilingFloor.Floor.Path);
  CeilDegree = config->LastCeilingFloor.Ceiling.Degree;
  FloorDegree = config->LastCeilingFloor.Floor.Degree;
}

PanoDocument::~PanoDocument() {
  // Only the angles go back to the configuration here, not the paths of the patches.
  Configuration* config = Configuration::Instance();
  config->LastCeilingFloor.Ceiling.Degree = CeilDegree;
  config->LastCeilingFloor.Floor.Degree = FloorDegree;
  // The cache file and the relay go with their last holders.
  relay_->Detach();
}

// Replacing the pointer drops the document's hold on the former file, which is deleted at once
// unless a job still holds it. The path must therefore not be the one already held: the old holder
// would delete the file the new one names. Temp always follows the pointer, and an empty path
// clears both.
void PanoDocument::SetCache(const wxString& path) {
  cache_ = path.empty() ? nullptr : std::make_shared<PanoCacheFile>(path);
  Temp = path;
}

// The parent for dialogs and the target for status texts: the first view's frame, else the
// application's top window. It can be null, so code that calls through it has to check, as
// OnSetPanoRect does.
wxWindow* PanoDocument::ViewFrame() const {
  if (wxView* view = GetFirstView()) {
    if (view->GetFrame()) return view->GetFrame();
  }
  auto* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
  return app ? app->GetTopWindow() : nullptr;
}

// The import starts only after the base class has set up the document; if that fails, nothing is
// queued.
bool PanoDocument::OnNewDocument() {
  if (!wxDocument::OnNewDocument()) return false;
  StartNewProject(*this, kCmdImportPanorama);
  return true;
}

bool PanoDocument::OnSaveModified() { return AskToSaveModified(*this, ViewFrame()); }

// Jobs are closed and the relay is detached before the base class closes the views, so that the
// work in progress is cut off from them first. The destructor detaches the relay again, so Detach
// has to bear a second call.
bool PanoDocument::OnCloseDocument() {
  jobs_->Close();
  relay_->Detach();
  return wxDocument::OnCloseDocument();
}

// At most five commands are kept for undo.
wxCommandProcessor* PanoDocument::OnCreateCommandProcessor() { return new wxCommandProcessor(5); }

bool PanoDocument::SaveAs() { return SaveDocumentAs(*this, ViewFrame()); }

bool PanoDocument::DoSaveDocument(const wxString& file) {
  auto* view = dynamic_cast<PanoView*>(GetFirstView());
  // ProcessEvent runs the view's handler before it returns, so what the refresh changes is in
  // place when the fields are copied below. A queued event would come after the file was written.
  if (wxView* first = GetFirstView()) {
    wxCommandEvent refresh(vqEVT_REFRESH_PREVIEW);
    refresh.SetEventObject(this);
    first->ProcessEvent(refresh);
  }
  PanoProjectData data;
  data.Source = Source;
  data.Temp = Temp;
  data.Width = Width;
  data.Height = Height;
  data.LastWidth = LastWidth;
  data.LastHeight = LastHeight;
  data.ClipX = ClipRect.x;
  data.ClipY = ClipRect.y;
  data.ClipWidth = ClipRect.width;
  data.ClipHeight = ClipRect.height;
  data.HFov = HFov;
  data.Type = Type;
  data.Bit = Bit;
  data.CeilDegree = CeilDegree;
  data.FloorDegree = FloorDegree;
  data.Longitude = Longitude;
  data.Latitude = Latitude;
  data.NorthPan = NorthPan;
  data.Skew = Skew;
  // The preview is stored only for a ready panorama with a panorama view. Otherwise it stays
  // empty, and DoOpenDocument will not set PanoReady from such a file.
  if (PanoReady && view) data.Preview = view->GetOrigPreview();
  data.Ceiling = CeilingImage;
  data.Floor = FloorImage;
  // Stays an empty function when the first view is no PanoView, so SavePanoProject must test it
  // before calling. It borrows the view's pointer and is meant for this one call.
  std::function<bool(const wxString&)> edit_file;
  if (view) edit_file = [view](const wxString& path) { return view->SaveEditFile(path); };
  std::string error;
  if (!SavePanoProject(data, file.utf8_string(), VelquinApp::GetProductName(),
                       VelquinApp::GetVersionNum(), VelquinApp::GetBuildNum(), edit_file, error)) {
    ShowSaveFailure(ViewFrame(), file, error);
    return false;
  }
  return true;
}

bool PanoDocument::DoOpenDocument(const wxString& file) {
  PanoProjectData data;
  std::string refusal;
  wxString restored, problem;
  // Every refusal returns before the first member is set, so a project that fails to open leaves
  // the document's fields and its cache as they were. An unreadable file returns without a message
  // from here, while a refused one shows its reason.
  switch (OpenPanoProject(file.utf8_string(), VelquinApp::GetProductName(),
                          VelquinApp::GetVersionNum(), VelquinApp::GetTempDir(), data, restored,
                          problem, refusal)) {
    case PanoProjectRead::kUnreadable:
      return false;
    case PanoProjectRead::kRefused:
      ShowRefusal(wxGetTranslation(wxString::FromUTF8(refusal)));
      return false;
    case PanoProjectRead::kOk:
      break;
  }
  // The stored path is only a name to look for: the pixels come into a file of our own. A
  // project that names pixels never opens without them (its next save would drop them).
  if (!data.Temp.empty() && restored.empty()) {
    ShowRefusal(wxString::Format(_("The project \"%s\" cannot be opened: %s."), file, problem));
    return false;
  }
  // From here the document owns the restored file and deletes it with its last holder. A project
  // saved without pixels has an empty path here, which leaves no cache.
  SetCache(restored);
  Source = data.Source;
  Width = data.Width;
  Height = data.Height;
  LastWidth = data.LastWidth;
  LastHeight = data.LastHeight;
  HFov = data.HFov;
  Type = data.Type;
  Bit = data.Bit;
  ClipRect = wxRect(data.ClipX, data.ClipY, data.ClipWidth, data.ClipHeight);
  // The project data carries no Exif block, so it is read again from the source picture when the
  // project names one.
  SourceExif = Source.empty() ? Exiv2::ExifData() : ReadFileExif(Source);
  CeilDegree = data.CeilDegree;
  FloorDegree = data.FloorDegree;
  CeilingImage = data.Ceiling;
  FloorImage = data.Floor;
  Longitude = data.Longitude;
  Latitude = data.Latitude;
  NorthPan = data.NorthPan;
  Skew = data.Skew;

  Configuration* config = Configuration::Instance();
  PublishFormatSettings& format = config->LastPublishParam.Format;
  format.FileName = MakeUniquePublishName(format.FilePath);
  const wxString folder = wxFileName(file).GetPath();
  config->Last.ProjectPath = folder;
  if (GetDocumentManager()) GetDocumentManager()->SetLastDirectory(folder);

  // A stored preview is what makes an opened project ready; without one PanoReady and the preview
  // size are not touched.
  if (data.Preview.IsOk()) {
    PanoReady = true;
    PreviewWidth = data.Preview.GetWidth();
    PreviewHeight = data.Preview.GetHeight();
  }
  if (auto* view = dynamic_cast<PanoView*>(GetFirstView())) {
    // QueueEvent takes ownership of the event, so it is made with new and not deleted here. The
    // view handles it from the event loop, after this method has returned.
    auto* over = new vqOpenDocumentOverEvent;
    over->Result = 0;
    over->Path = file;
    over->Project.Preview = data.Preview;  // rows still scrambled
    view->QueueEvent(over);
  }
  return true;
}

// Nothing is enabled before a panorama is ready. Type 0 is the sphere, 1 the cube strip and 3 the
// little planet. With type 1, for example, sharing is off but preview, publishing and the
// conversions are on; with type 3 only the commands of the default case remain. Tripod removal
// stays on for type 0, where OnRemoveTripod answers with a request to switch to the cube.
void PanoDocument::OnUpdateCommandUI(wxUpdateUIEvent& event) {
  bool enable = false;
  if (PanoReady) {
    switch (event.GetId()) {
      case Cmd::kShare:
        enable = Type == 0;
        break;
      case Cmd::kPreview:
      case Cmd::kPublish:
        enable = Type != 3;
        break;
      case Cmd::kSphereCube:
      case Cmd::kSphereLittlePlanet:
      case kCmdRemoveTripod:
        enable = Type == 0 || Type == 1;
        break;
      default:
        enable = true;  // save panorama, 7268
    }
  }
  event.Enable(enable);
}

void PanoDocument::OnGetPanoInfo(vqGetPanoInfoEvent& event) {
  event.PanoReady = PanoReady;
  event.StitchedHere = false;
  event.Type = Type;
  event.IsMinus90 = Configuration::Instance()->LittlePlanet.IsMinus90;
  event.Width = Width;
  event.Height = Height;
  // The largest size equals the real one: an imported panorama has no more pixels to offer than
  // its file.
  event.MaxWidth = Width;
  event.MaxHeight = Height;
}

void PanoDocument::OnLoadPanoOver(vqLoadPanoOverEvent& event) {
  // A failed import drops the source and the cache file but leaves the other fields as they were.
  if (event.Result != 0) {
    Source.clear();
    SetCache(wxString());
  } else {
    wxImage preview;
    {
      wxLogNull quiet;
      preview.LoadFile(event.PreviewPath, wxBITMAP_TYPE_ANY);
    }
    PreviewWidth = preview.IsOk() ? preview.GetWidth() : 0;
    PreviewHeight = preview.IsOk() ? preview.GetHeight() : 0;
    PanoReady = true;
    // The crop is kept in preview pixels, not in those of the full panorama, and starts as the
    // whole preview.
    ClipRect = wxRect(0, 0, PreviewWidth, PreviewHeight);
    Source = event.SourcePath;
    SetCache(event.CachePath);
    Bit = event.BitDepth;
    SourceExif = event.Exif;
    // The order matters from here: the XMP is read through the new Source, the position needs the
    // new SourceExif, and the type is judged with the preview size set above.
    const Exiv2::XmpData xmp = ReadFileXmp(Source);
    ReadGpsFromMetadata(SourceExif, xmp, Longitude, Latitude, NorthPan);
    // Equal current and last sizes mean that no conversion has changed the size yet;
    // OnConvertSphereCube then passes a sphere height of 0.
    Width = LastWidth = event.Width;
    Height = LastHeight = event.Height;
    Type = ImportedPanoType(xmp, PreviewWidth, PreviewHeight);
    HFov = 360.0;
    // The new project's default name, in the source's folder.
    SetFilename(wxFileName(wxFileName(Source).GetPath(), GetFilename().empty()
                                                             ? GetTitle()
                                                             : wxFileName(GetFilename()).GetFullName())
                    .GetFullPath(),
                false);
  }
  Modify(true);
  event.Skip();
}

void PanoDocument::OnDocumentModified(wxCommandEvent&) { Modify(true); }

void PanoDocument::OnIsCubicPano(vqIsCubicPanoEvent& event) {
  event.Answered = true;
  event.IsCubic = Type == 1;
  event.IsPanoDoc = true;
}

void PanoDocument::OnGetPanoImage(vqGetPanoImageEvent& event) {
  wxImage image;
  // A caller that wants only the type, angle and crop is spared the preview; the patching below
  // then gets an empty image.
  if (!event.InfoOnly) {
    if (auto* view = dynamic_cast<PanoView*>(GetFirstView())) image = view->GetDisplayedPreview();
  }
  event.Image = WithCeilFloorPatches(image, Patches(), event.WithCeiling, event.WithFloor);
  event.Type = Type;
  event.HFov = HFov;
  event.ClipRect = ClipRect;
  event.PanoReady = PanoReady;
}

void PanoDocument::OnGetLTImage(vqGetLTImageEvent& event) {
  // Returns before the busy window appears when neither planet is wanted.
  if (!event.WantNorth && !event.WantSouth) return;
  wxBusyInfo busy(_("Generating LittlePlanet, please wait..."), ViewFrame());
  auto* view = dynamic_cast<PanoView*>(GetFirstView());
  const wxImage picture = view ? view->GetDisplayedPreview() : wxImage();
  if (!picture.IsOk()) return;  // no preview yet: no planets
  typedef vigra::BasicImage<vigra::RGBValue<unsigned char>> RGB8Image;
  RGB8Image source;
  // Converted once; both planets are made from the same source, which the lambda holds by
  // reference.
  WxImageToVigraRGB(picture, source);
  // The transform's flag puts the zenith at the centre: 0 for the south (nadir) planet.
  auto make = [&source](int side, unsigned zenith, wxImage& out) {
    RGB8Image planet;
    SphereToLittlePlanet<RGB8Image> transform(source, planet, zenith, nullptr, 360.0, side,
                                              vigra::Rect2D(), 300.0);
    if (!transform.Run())
      throw std::runtime_error(wxTRANSLATE("convert sphere to littleplanet error"));
    VigraRGBToWxImage(planet, out);
  };
  if (event.WantSouth) make(event.SouthSize, 0, event.SouthImage);
  if (event.WantNorth) make(event.NorthSize, 1, event.NorthImage);
}

void PanoDocument::OnUpdateImageStatusBar(vqUpdateImageStatusBarEvent& event) {
  // Consumed in every case: the panorama project has no photos to describe.
  if (event.Sender == vqUpdateImageStatusBarEvent::kSourceImage || !PanoReady) return;
  PanoramaFileStatus status;
  status.path = Source;
  status.width = Width;
  status.height = Height;
  status.bits_per_sample = Bit;
  status.bands = PhotoFileBands(Source.utf8_string());
  status.exif = ExifList(SourceExif);
  FillPanoramaProjectStatus(status, event.Status);
  ForwardStatusTexts(event, ViewFrame());
}

void PanoDocument::OnSetPanoRect(vqSetPanoRectEvent& event) {
  if (!PanoReady) return;
  ClipRect = event.Rect;
  Modify(true);
  auto* status = new vqSetStatusBarTextEvent();
  status->KeepAll();
  status->Texts[0] = wxString();
  status->Texts[4] = CropAngleStatus(ClipRect.width, ClipRect.height, PreviewWidth, HFov);
  // QueueEvent takes ownership of the status event. Without a window nobody does, so it is deleted
  // here.
  if (wxWindow* frame = ViewFrame()) {
    frame->GetEventHandler()->QueueEvent(status);
  } else {
    delete status;
  }
}

void PanoDocument::OnGetCeilFloor(vqGetCeilFloorEvent& event) {
  AnswerCeilFloor(event, Patches(), PreviewWidth, PreviewHeight);
}

// Gathers the current patches and angles with the type, so that OnGetPanoImage and OnGetCeilFloor
// work from the same state.
CeilFloorPatches PanoDocument::Patches() const {
  return {Type, CeilingImage, CeilDegree, FloorImage, FloorDegree};
}

void PanoDocument::OnSetCeilFloor(vqSetCeilFloorEvent& event) {
  (event.IsCeiling ? CeilingImage : FloorImage) = event.Image;
  (event.IsCeiling ? CeilDegree : FloorDegree) = event.Degree;
  Modify(true);
  event.Skip();
}

// The same angle again returns early, so it neither marks the project modified nor goes on to
// other handlers.
void PanoDocument::OnSetCeilFloorDegree(vqSetCeilFloorDegreeEvent& event) {
  int& degree = event.IsCeiling ? CeilDegree : FloorDegree;
  if (event.Degree == degree) return;
  degree = event.Degree;
  Modify(true);
  // An angle without a patch image changes nothing visible, so the event goes on only when there
  // is a patch to turn. The angle is kept all the same for a patch set later.
  if ((event.IsCeiling ? CeilingImage : FloorImage).IsOk()) event.Skip();
}

void PanoDocument::OnGetGPSInfo(vqGetGPSInfoEvent& event) {
  event.Longitude = Longitude;
  event.Latitude = Latitude;
  event.NorthPan = NorthPan;
  event.Skew = Skew;
}

void PanoDocument::OnSetGPSInfo(vqSetGPSInfoEvent& event) {
  Longitude = event.Longitude;
  Latitude = event.Latitude;
  NorthPan = event.NorthPan;
  Skew = event.Skew;
  Modify(true);
}

// Passes the command on to later handlers only when there is a panorama; otherwise it ends here.
void PanoDocument::OnPreview(wxCommandEvent& event) {
  if (PanoReady) event.Skip();
}

// Synchronous: the view has handled the refresh when this returns. The conversions call it first,
// before they check the state and copy the view's edits.
void PanoDocument::RefreshPreview() {
  if (wxView* view = GetFirstView()) {
    wxCommandEvent refresh(vqEVT_REFRESH_PREVIEW);
    refresh.SetEventObject(this);
    view->ProcessEvent(refresh);
  }
}

void PanoDocument::OnConvertSphereCube(wxCommandEvent&) {
  RunCommand([this] {
    RefreshPreview();
    if (!PanoReady) throw std::runtime_error(wxTRANSLATE("pano is not ready"));
    // Types 0 and 1 both pass: the command serves either direction, and TakeConversion tells from
    // the resulting preview which type came out.
    if (Type > 1) throw std::runtime_error(wxTRANSLATE("pano type error"));
    wxView* view = GetFirstView();
    vqShowProgressEvent show(_("Please wait a moment..."), _("Convert Pano"), true, true);
    show.SetEventObject(this);
    if (view) view->ProcessEvent(show);
    // The unique pointer frees the job if anything throws while it is being filled. The job also
    // shares the cache file, so it survives a document closed in the meantime.
    std::unique_ptr<CubeSphereJob> owned = jobs_->Make<HoldingCache<CubeSphereJob>>(cache_, view);
    CubeSphereJob* job = owned.get();
    job->rawPath = Temp;
    job->bits = Bit;
    job->width = Width;
    job->height = Height;
    // Zero while the size has never changed. If an 8000 by 4000 sphere became a 12000 by 2000
    // strip, the sizes differ and the job gets LastHeight, 4000, the height before that
    // conversion.
    job->sphereHeight = (Width != LastWidth || Height != LastHeight) ? LastHeight : 0;
    job->userValue = -1;
    job->previewPath = PreviewFile();
    job->plainPreview = false;
    // The edits are taken here, before the job goes to the pool, so the worker need not ask the
    // view for them.
    if (auto* pano_view = dynamic_cast<PanoView*>(view)) job->edits = pano_view->GetEditOperations();
    // The job must be completely filled by now, since a worker may start it at once. Release hands
    // it over to the pool.
    VQ::ThreadPool::ThreadPool::Instance()->AddJob(owned.release());
  });
}

void PanoDocument::OnConvertLittlePlanet(wxCommandEvent&) {
  RunCommand([this] {
    RefreshPreview();
    if (!PanoReady) throw std::runtime_error(wxTRANSLATE("pano is not ready"));
    // Stricter than the cube conversion: only a sphere can become a little planet, so a cube strip
    // ends in this error.
    if (Type != 0) throw std::runtime_error(wxTRANSLATE("pano type error"));
    Configuration* config = Configuration::Instance();
    // With the tip switched off the last choice is used unasked. Cancelling leaves before the
    // progress window is shown or a job is made.
    if (config->LittlePlanet.Showtip) {
      LittlePlanetSetDlg dialog(config->LittlePlanet.IsMinus90, _("Options"));
      if (dialog.ShowModal() != wxID_OK) return;
      config->LittlePlanet.IsMinus90 = dialog.IsNadir();
    }
    wxView* view = GetFirstView();
    vqShowProgressEvent show(_("Please wait a moment..."), _("Convert Pano"), true, true);
    show.SetEventObject(this);
    if (view) view->ProcessEvent(show);
    std::unique_ptr<LittlePlanetJob> owned =
        jobs_->Make<HoldingCache<LittlePlanetJob>>(cache_, view, false);
    LittlePlanetJob* job = owned.get();
    job->SetRawCache({Temp, Bit, Width, Height});
    job->nadir = config->LittlePlanet.IsMinus90 ? 1 : 0;
    job->userValue = -1;
    job->previewPath = PreviewFile();
    if (auto* pano_view = dynamic_cast<PanoView*>(view)) job->edits = pano_view->GetEditOperations();
    VQ::ThreadPool::ThreadPool::Instance()->AddJob(owned.release());
  });
}

void PanoDocument::OnRemoveTripod(wxCommandEvent& event) {
  RunCommand([this, &event] {
    // Both checks stand before the guard below, so a refused command does not mark the project
    // modified.
    if (Type != 1)
      throw std::runtime_error(
          wxTRANSLATE("Please switch panorama type to cubic panorama and click the button again."));
    if (!PanoReady) throw std::runtime_error(wxTRANSLATE("pano is not ready"));
    wxWindow* parent = ViewFrame();
    // Cancelled or not, the user worked on the project.
    struct MarkModified {
      PanoDocument* doc;
      // Being a destructor, it runs on every way out of the switch below, including an exception
      // from reading, writing or saving the floor.
      ~MarkModified() { doc->Modify(true); }
    } mark{this};
    // The raw pixels have to be read at the depth they were written with. Height goes in as the
    // face size because a strip is one face high: 2000 means a file of 12000 by 2000 pixels.
    switch (Bit) {
      case 8:
        RemoveTripodOnFloor<RGB8>(Temp, Height, PreviewHeight, parent, event);
        break;
      case 16:
        RemoveTripodOnFloor<RGB16>(Temp, Height, PreviewHeight, parent, event);
        break;
      case 32:
        RemoveTripodOnFloor<RGB32>(Temp, Height, PreviewHeight, parent, event);
        break;
      default:
        throw std::runtime_error(wxTRANSLATE("bit error"));
    }
  });
}

void PanoDocument::OnPanoramaSettings(wxCommandEvent& event) {
  // The dialog works in whole degrees, so the angle is cut to an integer here and in the
  // comparison below; confirming without a change then does not mark the project modified.
  PanoramaSettingsDlg dialog(ViewFrame(), {Type, static_cast<int>(HFov)}, _("Panorama Settings"));
  if (dialog.ShowModal() != wxID_OK) return;
  const auto [type, pan_fov] = dialog.GetTypeAndPanFov();
  // A changed type or angle is part of the project: closing must ask before losing it.
  if (type != Type || pan_fov != static_cast<int>(HFov)) Modify(true);
  Type = type;
  HFov = pan_fov;
  event.Skip();
}

// Shared end of both conversions. A failed job or a preview that does not load returns before any
// field is set, so the project keeps describing the panorama it had.
void PanoDocument::TakeConversion(const vqConversionOverEvent& event, bool little_planet) {
  if (event.result != 0) return;
  wxImage preview;
  {
    wxLogNull quiet;
    if (!preview.LoadFile(event.previewPath, wxBITMAP_TYPE_ANY)) return;
  }
  PanoReady = true;
  PreviewWidth = preview.GetWidth();
  PreviewHeight = preview.GetHeight();
  ClipRect = wxRect(0, 0, PreviewWidth, PreviewHeight);
  // The old size must be saved before Width and Height are overwritten; the next cube conversion
  // compares the two pairs.
  LastWidth = Width;
  LastHeight = Height;
  Width = event.width;
  Height = event.height;
  if (little_planet) {
    Type = 3;
    HFov = 0.0;
  } else {
    // The shape of the preview decides: 2000 by 1000 is two to one and gives type 0, while a strip
    // of 2400 by 400 gives type 1.
    Type = PreviewWidth == 2 * PreviewHeight ? 0 : 1;
  }
  Modify(true);
}

// The document takes the result first, then Skip passes the event on, so later handlers find the
// new type and sizes. It is passed on after a failed conversion as well.
void PanoDocument::OnConvSCOver(vqConvSCOverEvent& event) {
  TakeConversion(event, false);
  event.Skip();
}

void PanoDocument::OnConvSLOver(vqConvSLOverEvent& event) {
  TakeConversion(event, true);
  event.Skip();
}

}  // namespace velquin
