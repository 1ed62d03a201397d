/*
 * Runs one seam adjustment on the executer and reports it through a callback. execute lends the
 * seam data a progress control, lets it adjust the seams and blend the panorama, and CopyToRGBA
 * turns the blend into a plain pixel buffer. A failure on the way changes only the message, so
 * success, failure and exception meet at the same callback.
 */
#include "velquin/seamadjust/seam_adjust_job.h"

#include <cstring>
#include <exception>

#include <wx/intl.h>

#include "velquin/savejob/job_progress_control.h"
#include "velquin/seamadjust/seam_adjust_data.h"

namespace AlgWrapper {

using bn_panostitch::common_gui::GLTextureImage;
using bn_panostitch::common_gui::kGLFormatRGBA;
using bn_panostitch::common_gui::kGLTypeUnsignedByte;

void CopyToRGBA(vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>& image,
                GLTextureImage& record) {
  record.Release();
  record.format = kGLFormatRGBA;
  record.type = kGLTypeUnsignedByte;
  const int w = image.width(), h = image.height();
  // An empty image leaves the record released, with its format set but no pixels.
  if (w <= 0 || h <= 0) return;
  // Widening w first keeps the product out of int: 20000 x 30000 x 4 is 2.4 billion, above the
  // 32-bit limit of 2147483647.
  auto* pixels = new std::uint8_t[static_cast<std::size_t>(w) * h * 4];
  {
    auto lock = image.LockScoped(vigra::Rect2D(0, 0, w, h));
    std::uint8_t* out = pixels;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x, out += 4) {
        const vigra::RGBValue<vigra::UInt8>& p = image.PixelRef(x, y);
        out[0] = p.red();
        out[1] = p.green();
        out[2] = p.blue();
        out[3] = 255;
      }
    }
  }
  record.width = w;
  record.height = h;
  record.data = pixels;
}

SeamAdjustJob::SeamAdjustJob(wxEvtHandler* handler, int range, velquin::SeamAdjustData* data,
                             FinishedCallback finished)
    : VQ::ThreadPool::Job(handler), range_(range), data_(data), finished_(std::move(finished)) {}

void SeamAdjustJob::execute() {
  // Failure is the starting state, so null data goes straight to the callback with this result and
  // message.
  int result = -1;
  wxString message = _("Unknown error");
  GLTextureImage image;
  if (data_) {
    velquin::PanoCreatorProgressControlImp progress(this);
    data_->SetProgressControl(&progress);
    RenderImage8 pano = CreateCFImageWithAlpha8();
    try {
      progress.SetRange(0, 70);
      if (!data_->AdjustSeams(range_)) {
        message = _("Seam adjust failed");
      } else {
        progress.SetRange(71, 100);
        if (!data_->RenderAdjustedPano(pano)) {
          message = _("Create panorama failed");
        } else {
          CopyToRGBA(pano.image, image);
          message = _("Success");
          result = 0;
        }
      }
    } catch (const std::exception& e) {
      // The text is known only at run time, so it is looked up with wxGetTranslation; text without
      // a translation comes back unchanged.
      message = wxGetTranslation(wxString::FromUTF8(e.what()));
    } catch (...) {
      message = _("Unknown error");
    }
    // The preview is a separate copy by now, so the panorama's cached images are let go before the
    // callback runs.
    pano.alpha = {};
    pano.image = {};
    // The callback may delete the data; the control goes with this frame.
    data_->SetProgressControl(nullptr);
  }
  if (finished_) finished_(result, message, image);
  image.Release();
}

}  // namespace AlgWrapper
