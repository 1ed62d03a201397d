#pragma once
// The seam-adjust job: has the document's SeamAdjustData rebuild the seams for the chosen
// range (percent 0..70), blends the adjusted layers (71..100) and hands the result to the
// finished callback as an RGBA preview with full alpha. The callback is called exactly once,
// on the executer, with (0, "Success", the image) or (-1, "Seam adjust failed", "Create
// panorama failed", an exception's text or "Unknown error", an empty image), all translated.
// The callback may take the image's buffer (leaving the record empty); what it leaves is freed
// after it returns. It may also destroy the seam data: nothing touches it afterwards. The job
// posts no event of its own.
//
// Threads: built on the GUI thread; execute runs on an executer.
#include <functional>

#include <wx/string.h>

#include "render/records/render_records.h"
#include "threadpool/job.h"
#include "velquin/yprrotator/gl_texture_image.h"

class wxEvtHandler;

namespace velquin {
class SeamAdjustData;
}

namespace AlgWrapper {

class SeamAdjustJob : public VQ::ThreadPool::Job {
 public:
  using FinishedCallback =
      std::function<void(int result, const wxString& message,
                         bn_panostitch::common_gui::GLTextureImage& image)>;

  // `data` is not owned and may be null; `handler` receives the progress events.
  SeamAdjustJob(wxEvtHandler* handler, int range, velquin::SeamAdjustData* data,
                FinishedCallback finished);

  void execute() override;

 private:
  int range_;
  velquin::SeamAdjustData* data_;
  FinishedCallback finished_;
};

// The RGB of an 8-bit cached image as an RGBA record (alpha 255) of its size; the record's
// old buffer is freed. The image's tiles are pinned while it is read.
void CopyToRGBA(vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>& image,
                bn_panostitch::common_gui::GLTextureImage& record);

}  // namespace AlgWrapper
