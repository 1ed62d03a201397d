// The layered PSD output of the stitch creator.
#include <cstdio>
#include <stdexcept>

#include "render/records/render_params.h"
#include "render/records/render_records.h"
#include "velquin/production/core/render_core.h"
#include "velquin/production/creators/pano_creator_stitch.h"
#include "velquin/production/creators/psd_layers.h"
#include "velquin/production/run/cache_file_init.h"
#include "velquin/verodedi/vero_dedi_snapshot.h"

namespace velquin {

namespace {

// The rotation series of the first yaw/pitch/roll edit, as the engine's view transforms.
std::vector<ViewTransform> RotationSeries(const std::vector<VeroDediOperation>& edits) {
  // Stays empty when the list has no rotation edit or when that edit carries no series, so
  // MakeLayerImp then gets an empty series.
  std::vector<ViewTransform> views;
  for (const VeroDediOperation& edit : edits) {
    if (edit.kind != kVeroDediYawPitchRoll) continue;
    if (const auto* series = static_cast<const VeroDediRotationSeries*>(edit.value.ptr))
      for (const VeroDediRotation& r : *series)
        views.push_back(ViewTransform{r.yaw, r.pitch, r.roll, r.ct_x, r.ct_y});
    // The search stops at the first rotation edit even if its pointer is null; later ones are not
    // looked at.
    break;
  }
  return views;
}

void CheckCancel(PanoCreatorProgressControl* progress) {
  if (progress && progress->IsCancelled()) throw std::runtime_error("Canceled");
}

}  // namespace

void PanoCreatorStitchImp::CreateLayers(const wxString& path, const PanoOutputSpec& spec,
                                        int32_t* cropEdges, int, const wxImage&, const wxImage&,
                                        int, int) {
  if (spec.width < kMinPanoSide || spec.height < kMinPanoSide)
    throw std::runtime_error("each side of the panorama must be greater than (or equal to) 20");
  int s = 0, e = 100;
  if (progress) progress->GetRange(&s, &e);
  // One percent of the caller's window. For a window of 20 to 70, d is 0.5 and the render reports
  // within 20 to 60 (20.5 is cut to 20).
  const double d = (e - s) / 100.0;
  // Declared before `layers`, so it is destroyed after them, on a throw as well.
  const CacheFileInit pool;
  CommParam comm = comm_;
  if (progress) {
    progress->SetPercent(1);
    progress->SetRange(static_cast<int>(s + d), static_cast<int>(80 * d + s));
  }
  std::vector<RenderImage8> layers;
  double hfov = 0;
  try {
    if (spec.type == 0 || spec.type == 2) {
      // MakeLayerImp needs this argument, but it is dropped at the end of the block: the file is
      // made from `layers` alone.
      RenderImage8 pano;
      MakeLayerImp(layers, images_, params_, shifts_, RotationSeries(edits_->operations()), gpus_,
                   comm, spec, optimizer_, pano, &hfov, cropEdges, progress);
    } else {
      // The element must exist before the call, because the render writes straight into
      // layers.front().
      layers.emplace_back();
      MakePanoImp(images_, params_, shifts_, edits_->operations(), gpus_, comm, spec,
                  optimizer_, layers.front(), &hfov, cropEdges, progress);
    }
  } catch (const std::exception&) {
    // The engine's own cancel text becomes production's.
    CheckCancel(progress);
    throw;
  }
  CheckCancel(progress);
  // Back to the caller's window before the next percent is set, or 85 would be placed inside the
  // render's share.
  if (progress) progress->SetRange(s, e);
  // A render without layers is a failure, never an empty success.
  if (layers.empty()) throw std::runtime_error("Create layer failed");
  if (progress) progress->SetPercent(85);
  // The last look at the cancel flag before the file is opened and truncated; WritePsdLayers takes
  // no progress object.
  CheckCancel(progress);

  // The sources point into `layers`, which must not grow or shrink until WritePsdLayers has
  // returned.
  std::vector<PsdLayerSource> sources;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    char name[16];
    // Numbers start at 1: "layer01", and "layer100" for the hundredth. Sixteen bytes hold the
    // prefix, ten digits and the terminator.
    std::snprintf(name, sizeof name, "layer%02d", static_cast<int>(i + 1));
    PsdLayerSource source;
    source.name = name;
    source.image = &layers[i].image;
    source.alpha = &layers[i].alpha;
    // WritePsdLayers sizes the record by the image, so an alpha of another size would deliver the
    // wrong number of bytes; such a layer goes without transparency.
    const bool sameSize = layers[i].alpha.width() == layers[i].image.width() &&
                          layers[i].alpha.height() == layers[i].image.height();
    source.transparency =
        sameSize ? PsdLayerSource::Transparency::kFromAlpha : PsdLayerSource::Transparency::kNone;
    sources.push_back(source);
  }
  WritePsdLayers(path.utf8_string(), spec.width, spec.height, sources, "Create file error");
  if (progress) progress->SetPercent(e);
}

}  // namespace velquin
