/*
 * Converts between sphere and cube strip, with the direction read from the picture's proportions
 * alone. execute checks the size, picks the pixel type from the bit depth and runs Convert inside
 * RunGuarded, so that a failure ends up in the event instead of leaving the thread. Convert reads
 * the raw file, transforms it and leaves the writing to FinishConversion. Progress and cancel
 * requests pass between the transform and the job through a small adapter on execute's stack. The
 * event is queued last, after success and failure alike.
 */
#include "velquin/convert/cube_sphere_job.h"

#include <stdexcept>

#include <wx/intl.h>
#include <wx/log.h>

#include "scubicsphere/cubic2sphere.h"
#include "scubicsphere/progress_listener.h"
#include "scubicsphere/sphere2cubic.h"
#include "velquin/convert/conversion_steps.h"
#include "velquin/events/job_events.h"

namespace velquin {

namespace {

// The transforms' percent into the job's window start ... end.
class CCubeSphereProgressControlImp : public zedadudazev::handler::IProgressControl {
 public:
  explicit CCubeSphereProgressControlImp(VQ::ThreadPool::Job* j) : job(j) {}
  ~CCubeSphereProgressControlImp() override {}
  bool IsCancelled() override { return job ? job->IsCancelled() : false; }
  void SetProgress(int p) override {
    // Maps 0..100 linearly onto the window and drops the fraction. A window of 20 to 60 would turn
    // 50 percent into 40; with the default 0 to 100 the value passes unchanged.
    if (job) job->SetProgress(static_cast<int>((end - start) / 100.0 * p + start));
  }

  VQ::ThreadPool::Job* job;
  int start = 0;
  int end = 100;
};

// Holds source and result in cached images of one pixel type. Edits are replayed only on the way
// to the cube, because a strip goes to CubicToSphere just as it was read.
template <class Pixel>
void Convert(const CubeSphereJob& job, bool toCube, zedadudazev::handler::IProgressListener* listener,
             vqConversionOverEvent& event) {
  vigra::CachedFileImage<Pixel> image, result;
  convert::ReadRaw(job.rawPath, job.width, job.height, image);
  if (toCube) {
    convert::ReplayEdits(image, job.edits);
    SphereToCubic<Pixel> transform;
    transform.source = &image;
    transform.destination = &result;
    transform.listener = listener;
    transform.region = vigra::Rect2D(0, 0, -1, -1);
    // A full turn in radians.
    transform.angle = 2 * 3.14159265358979323846;
    transform.faceSize = 0;
    transform.face = 6;
    if (!transform.Run()) throw std::runtime_error(wxTRANSLATE("convert sphere to cubic error"));
  } else {
    CubicToSphere<Pixel> transform(image, result, listener, job.sphereHeight,
                                   vigra::Rect2D(0, 0, -1, -1));
    if (!transform.Run()) throw std::runtime_error(wxTRANSLATE("convert cubic to sphere error"));
  }
  // Each transform lives in its own block above, so nothing refers to image any more when it is
  // emptied.
  image = vigra::CachedFileImage<Pixel>();  // the source's tiles go before the writes
  convert::FinishConversion(result, job.rawPath, job.previewPath, job.plainPreview, event);
}

}  // namespace

CubeSphereJob::CubeSphereJob(wxEvtHandler* handler) : Job(handler) {}

CubeSphereJob::~CubeSphereJob() = default;

void CubeSphereJob::execute() {
  vqConvSCOverEvent event;
  // Clone makes a deep copy, so the event shares no string buffer with the job when another thread
  // reads it.
  event.previewPath = previewPath.Clone();
  event.userValue = userValue;
  SetProgress(0);
  wxLogMessage("convert sc begin");
  convert::RunGuarded(event, rawPath, wxGetTranslation("Operation has been cancelled."), [&] {
    bool toCube;
    // 8000 x 4000 is taken as a sphere and 12000 x 2000 as a strip of six faces. The tests for
    // positive sizes matter because 0 x 0 would satisfy both ratios.
    if (width > 0 && height > 0 && width == 2 * height)
      toCube = true;
    else if (width > 0 && height > 0 && width == 6 * height)
      toCube = false;
    else
      throw std::runtime_error(wxTRANSLATE("pano width/height error"));
    // The listener keeps a pointer to control, so control is declared first and outlives it.
    CCubeSphereProgressControlImp control(this);
    zedadudazev::handler::ProgressLisnerImp listener(&control);
    switch (bits) {
      case 8:
        Convert<vigra::RGBValue<unsigned char>>(*this, toCube, &listener, event);
        break;
      case 16:
        Convert<vigra::RGBValue<unsigned short>>(*this, toCube, &listener, event);
        break;
      case 32:
        Convert<vigra::RGBValue<unsigned int>>(*this, toCube, &listener, event);
        break;
      default:
        throw std::runtime_error(wxTRANSLATE("bit error"));
    }
  });
  wxLogMessage("convert sc end");
  // wxQueueEvent takes ownership of a heap object, hence the clone of the local event.
  if (wxEvtHandler* handler = GetHandler()) wxQueueEvent(handler, event.Clone());
}

}  // namespace velquin
