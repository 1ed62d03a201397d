// The panorama project's outputs: saving the panorama (6258) with its own Exif and photo-sphere
// XMP data, publishing it (6259) and sharing it (6003). The pixels come from the raw cache file
// through the import creator; every clone a job takes keeps the cache file, the edit list and
// the job relay alive, so a queued save finishes after the project has closed and its end
// reaches no deleted view.
#include <wx/intl.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include "publishdialogs/publishdlg/publish_dialog_ids.h"
#include "threadpool/threadpool.h"
#include "velquin/app/velquin_app.h"
#include "velquin/loadpanojob/pano_type.h"
#include "velquin/panometa/pano_metadata.h"
#include "velquin/production/creators/pano_creator_import.h"
#include "velquin/publishjob/publish_stitch_pano_job.h"
#include "velquin/savejob/save_stitch_pano_job.h"
#include "velquin/stitchsettings/model/save_pano_params.h"
#include "velquin/velquindocview/common/doc_helpers.h"
#include "velquin/velquindocview/common/job_relay.h"
#include "velquin/velquindocview/common/output_commands.h"
#include "velquin/velquindocview/common/publish_commands.h"
#include "velquin/velquindocview/pano/pano_document.h"
#include "velquin/velquindocview/pano/pano_view.h"
#include "velquin/verodedi/vero_dedi_snapshot.h"

namespace velquin {
namespace {

// What an import creator and all its clones share and must not outlive.
struct CreatorHolds {
  std::shared_ptr<PanoCacheFile> cache;
  std::shared_ptr<JobRelay> relay;  // where the job's events go
  std::shared_ptr<const VeroDediSnapshot> edits;  // the records point into it
};

class HeldImportCreator : private CreatorHolds, public PanoCreatorImportImp {
 public:
  HeldImportCreator(CreatorHolds holds, const PanoDocument& doc)
      : CreatorHolds(std::move(holds)),
        PanoCreatorImportImp(doc.Temp, doc.Bit, doc.Width, doc.Height, doc.Type,
                             static_cast<int>(doc.HFov), edits->operations()) {}
  PanoCreator* Clone() const override { return new HeldImportCreator(*this); }
};

}  // namespace

std::unique_ptr<PanoCreatorImportImp> PanoDocument::MakeCreator() const {
  auto edits = std::make_shared<VeroDediSnapshot>();
  if (auto* view = dynamic_cast<PanoView*>(GetFirstView())) *edits = view->GetEditOperations();
  relay_->SetTarget(GetFirstView());
  return std::make_unique<HeldImportCreator>(CreatorHolds{cache_, relay_, std::move(edits)},
                                             *this);
}

PanoOutputSpec PanoDocument::OutputSpec(bool scale_crop) const {
  PanoOutputSpec spec;
  spec.type = Type;
  spec.width = Width;
  spec.height = Height;
  spec.cropWidth = Width;
  spec.cropHeight = Height;
  if (scale_crop && Type == 2) {
    ScaleCropFromPreview(spec, ClipRect.x, ClipRect.y, ClipRect.width, ClipRect.height,
                         PreviewWidth, PreviewHeight);
  }
  return spec;
}

Exiv2::ExifData PanoDocument::BuildOutputExif() const {
  return BuildImportedPanoramaExif(SourceExif,
                                   VelquinApp::GetProductName() + VelquinApp::GetVersionNum(),
                                   {Longitude, Latitude, NorthPan});
}

Exiv2::XmpData PanoDocument::BuildGPanoXmp() const {
  if (Type == 3) return Exiv2::XmpData();
  // A source that has moved or cannot be read starts the set empty: the pixels are in the cache.
  return BuildImportedPanoramaXmp(ReadFileXmp(Source), Type, HeadingDegrees(NorthPan), Width,
                                  Height);
}

void PanoDocument::OnSavePano(wxCommandEvent&) {
  RunDocumentCommand(ViewFrame(), [this] {
    if (!PanoReady) throw std::runtime_error(wxTRANSLATE("pano is not ready"));
    SavePanoParams params = SaveParamsFromSettings(Source, Type == 1, Bit);
    RefreshPreview();
    if (!ShowSaveOutputDialog(ViewFrame(), _("Save Panoramic Image"), params)) return;
    wxString extension;
    SaveJobRequest request;
    request.path = PrepareOutputPath(params, extension);
    request.spec = OutputSpec(true);
    request.exif = WithResolution(BuildOutputExif(), params.Resolution);
    request.xmp = BuildGPanoXmp();
    request.compression =
        OutputCompressionText(extension, params.JpegCompression, params.CompressType);
    request.resolution = static_cast<float>(params.Resolution);
    request.bit_depth = params.BitDepth;
    request.save_tag = -1;
    request.convert_to_cube = params.ConvertToCube;
    request.open_folder = params.OpenOutfolder;
    request.ceiling = CeilingImage;
    request.ceil_degree = CeilDegree;
    request.floor = FloorImage;
    request.floor_degree = FloorDegree;
    const std::unique_ptr<PanoCreatorImportImp> creator = MakeCreator();
    // Not one of the project's jobs: a save goes on when the project closes meanwhile.
    auto job = MakeSaveJob(nullptr, relay_.get(), GetFirstView(), *creator, request);
    VQ::ThreadPool::ThreadPool::Instance()->AddJob(job.release());
    StoreSaveParams(params);
  });
}

void PanoDocument::OnSharePano(wxCommandEvent&) {
  RefreshPreview();
  const std::unique_ptr<PanoCreatorImportImp> creator = MakeCreator();
  ShareRequest request;
  request.spec = OutputSpec(false);
  request.creator = creator.get();
  request.ceiling = CeilingImage;
  request.ceil_degree = CeilDegree;
  request.floor = FloorImage;
  request.floor_degree = FloorDegree;
  request.longitude = Longitude;
  request.latitude = Latitude;
  request.north_pan = NorthPan;
  request.skew = Skew;
  RunShareCommand(ViewFrame(), request);
}

void PanoDocument::OnPublishPano(wxCommandEvent&) {
  RunDocumentCommand(ViewFrame(), [this] {
    if (!PanoReady) throw std::runtime_error(wxTRANSLATE("pano is not ready"));
    PublishJobRequest request;
    request.spec = OutputSpec(true);
    const int hfov =
        PreviewWidth > 0 ? static_cast<int>(double(ClipRect.width) / PreviewWidth * HFov) : 0;
    request.settings = PublishParamsFor(request.spec, hfov, Longitude, Latitude);
    auto* view = dynamic_cast<PanoView*>(GetFirstView());
    const wxImage preview = view ? view->GetDisplayedPreview() : wxImage();
    RefreshPreview();
    const int result = ShowPublishDialog(ViewFrame(), _("Publish Panorama"), preview, ClipRect,
                                         request.settings);
    if (result != wxID_OK && result != PublishDlgIds::kSave) return;
    if (result == wxID_OK) {
      request.ceiling = CeilingImage;
      request.ceil_degree = CeilDegree;
      request.floor = FloorImage;
      request.floor_degree = FloorDegree;
      const std::unique_ptr<PanoCreatorImportImp> creator = MakeCreator();
      creator->SetImage(preview);
      // Not one of the project's jobs: a publish goes on when the project closes meanwhile.
      auto job = MakePublishJob(nullptr, relay_.get(), GetFirstView(), *creator, request);
      VQ::ThreadPool::ThreadPool::Instance()->AddJob(job.release());
    }
    StorePublishParams(request.settings, Type);
  });
}

}  // namespace velquin
