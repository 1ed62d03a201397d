/*
 * Renders a sphere as a little planet, stands it upright and replaces the project's raw file with
 * it. execute turns the nadir choice into the transform's north flag, picks the sample type from
 * the bit depth and runs Convert inside RunGuarded. Convert goes from reading through the edits,
 * the transform and the orientation to FinishConversion, which stores the picture and its size.
 * Whatever the outcome, one event is queued at the end if there is a handler.
 */
#include "velquin/convert/little_planet_job.h"

#include <stdexcept>

#include <wx/log.h>
#include <wx/translation.h>

#include "cached_file_image/cf_import.h"
#include "scubicsphere/littleplanet.h"
#include "scubicsphere/progress_listener.h"
#include "velquin/events/job_events.h"

namespace velquin {

namespace {

// The transform's percent, unchanged.
class CLittlePlanetProgressControlImp : public zedadudazev::handler::IProgressControl {
 public:
  explicit CLittlePlanetProgressControlImp(VQ::ThreadPool::Job* j) : job(j) {}
  ~CLittlePlanetProgressControlImp() override {}
  bool IsCancelled() override { return job ? job->IsCancelled() : false; }
  void SetProgress(int p) override {
    // The transform is the only source of progress here, so no window is needed as in
    // CubeSphereJob.
    if (job) job->SetProgress(p);
  }

  VQ::ThreadPool::Job* job;
};

// Takes the sample type rather than the pixel type and builds the RGB pixel from it. The edits
// must be replayed before the transform, since they belong to the spherical picture.
template <class Sample>
void Convert(const LittlePlanetJob& job, unsigned north,
             zedadudazev::handler::IProgressListener* listener, vqConversionOverEvent& event) {
  typedef vigra::RGBValue<Sample> Pixel;
  vigra::CachedFileImage<Pixel> image, result;
  convert::ReadRaw(job.rawPath, job.width, job.height, image);
  convert::ReplayEdits(image, job.edits);
  SphereToLittlePlanet<vigra::CachedFileImage<Pixel>> planet(
      image, result, north, listener, 360.0, 0, vigra::Rect2D(0, 0, -1, -1), 300.0);
  if (!planet.Run()) throw std::runtime_error(wxTRANSLATE("convert sphere to littleplanet error"));
  // Releases the source's pixels before FinishConversion writes the raw file and the preview.
  image = vigra::CachedFileImage<Pixel>();
  // Upright: the transpose for the nadir, the quarter turn for the zenith, at every depth.
  ApplyExifOrientation(result, job.nadir == 1 ? 5 : 6);
  convert::FinishConversion(result, job.rawPath, job.previewPath, job.plainPreview, event);
}

}  // namespace

LittlePlanetJob::LittlePlanetJob(wxEvtHandler* handler, bool plain)
    : Job(handler), plainPreview(plain) {}

LittlePlanetJob::~LittlePlanetJob() = default;

// Copies the path deeply, because the job is filled on one thread and run on another.
void LittlePlanetJob::SetRawCache(const RawCacheInfo& raw) {
  rawPath = raw.path.Clone();
  bits = raw.bits;
  width = raw.width;
  height = raw.height;
}

void LittlePlanetJob::execute() {
  vqConvSLOverEvent event;
  event.previewPath = previewPath.Clone();
  event.userValue = userValue;
  wxLogMessage("convert sl begin");
  CLittlePlanetProgressControlImp control(this);
  zedadudazev::handler::ProgressLisnerImp listener(&control);
  convert::RunGuarded(event, rawPath, "Operation has been cancelled.", [&] {
    SetProgress(0);
    // Only a positive size is required; unlike CubeSphereJob, this job does not test the 2:1
    // ratio.
    if (width <= 0 || height <= 0) throw std::runtime_error(wxTRANSLATE("pano width/height error"));
    // Nadir 1 gives north 0 and any other value gives north 1. The orientation in Convert tests
    // nadir the same way, and the two must agree for the planet to stand upright.
    const unsigned north = nadir != 1 ? 1u : 0u;
    switch (bits) {
      case 8:
        Convert<unsigned char>(*this, north, &listener, event);
        break;
      case 16:
        Convert<unsigned short>(*this, north, &listener, event);
        break;
      case 32:
        Convert<unsigned int>(*this, north, &listener, event);
        break;
      default:
        // An unknown depth fails before the raw file is opened.
        throw std::runtime_error(wxTRANSLATE("bit error"));
    }
  });
  wxLogMessage("convert sl end");
  if (wxEvtHandler* handler = GetHandler()) wxQueueEvent(handler, event.Clone());
}

}  // namespace velquin
