/*
 * Drives a publishing run and holds what its steps share: the point counter, the number of output
 * shares and the progress window. ExcutePublish sets these up, then calls the requested steps one
 * after another, and the steps report back through AdvanceProgress, BeginSubRange and
 * RestoreRange. A step that returns 1 ends the run at once, while failures leave as exceptions
 * raised through ThrowTranslated.
 */
#include "publishdatamodel/process/publish_process.h"

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <stdexcept>

#include "publishdatamodel/process/publish_failure.h"
#include "publishdatamodel/publish_param.h"
#include "util/wxfileutils.h"

using VQ::Util::FileUtilities::CreateDirectories;
using VQ::Util::FileUtilities::JoinPath;

namespace VQ::Publish {

void ThrowTranslated(const char* text) {
  throw std::runtime_error(wxGetTranslation(text).utf8_string());
}

void ThrowTranslated(const char* format, const wxString& value) {
  // The untranslated format is the lookup key, so the value goes in only after translation.
  throw std::runtime_error(wxString::Format(wxGetTranslation(format), value).utf8_string());
}

void ThrowTranslated(const char* format, const wxString& first, const wxString& second) {
  throw std::runtime_error(
      wxString::Format(wxGetTranslation(format), first, second).utf8_string());
}

}  // namespace VQ::Publish

PublishProcess::PublishProcess(PublishParam& settings, CreateSceneImage* creator,
                               PublishProgressControl* progress)
    : settings_(settings), progress_(progress), creator_(creator) {}

int PublishProcess::ExcutePublish() {
  if (progress_) progress_->GetRange(rangeStart_, rangeEnd_);
  const PublishFormatSettings& format = settings_.Format;
  // The combined page runs a Flash and an HTML5 step of 99 points each; with a standalone SWF
  // besides, that makes 3 shares and 297 points, again 99 percent.
  outputCount_ = format.CombinedPage ? 2 : 0;
  outputCount_ += (format.html5 ? 1 : 0) + (format.FlashVr ? 1 : 0) + (format.Swf ? 1 : 0);
  points_ = 0;
  if (progress_) {
    progress_->SetPercent(0);
    progress_->IsCancelled();
  }
  if (outputCount_ > 0) {
    if (format.FlashVr && PublishFlashTour(GetOutputFolder(kFlashTour)) == 1) return 1;
    if (format.html5 && PublishHtml5Tour(GetOutputFolder(kHtml5Tour)) == 1) return 1;
    if (format.CombinedPage && PublishMergedPage(GetOutputFolder(kCombinedPage)) == 1) return 1;
    if (format.Swf && OnPublishSwf(GetOutputFolder(kStandaloneSwf)) == 1) return 1;
  }
  if (progress_) {
    progress_->SetPercent(99);
    progress_->IsCancelled();
  }
  wxLogMessage("publish over");
  return 0;
}

wxString PublishProcess::GetBaseFolder() const {
  return JoinPath(settings_.Format.FilePath, settings_.Format.FileName);
}

wxString PublishProcess::GetOutputFolder(OutputKind kind) const {
  // Indexed by OutputKind, so the order must follow the enum.
  static const char* const kFolders[] = {"_flash", "_html5", "_flash_html5", "_swf"};
  return JoinPath(GetBaseFolder(), kFolders[kind]);
}

bool PublishProcess::AdvanceProgress(int points) {
  points_ += points;
  if (!progress_) return true;
  progress_->SetPercent(outputCount_ > 0 ? points_ / outputCount_ : 0);
  return !progress_->IsCancelled();
}

void PublishProcess::BeginSubRange(int low_points, int high_points) {
  if (!progress_ || outputCount_ <= 0) return;
  const double span = rangeEnd_ - rangeStart_;
  // With two outputs and a run window of 0..50, points 20..89 become 10..44 by integer division,
  // and the window is set to 5..22.
  const int low = static_cast<int>(rangeStart_ + (low_points / outputCount_) / 99.0 * span);
  const int high = static_cast<int>(rangeStart_ + (high_points / outputCount_) / 99.0 * span);
  progress_->SetRange(low, high);
}

void PublishProcess::RestoreRange() {
  if (progress_) progress_->SetRange(rangeStart_, rangeEnd_);
}

void PublishProcess::MakeFolder(const wxString& folder) {
  if (!wxDirExists(folder) && !CreateDirectories(folder)) {
    VQ::Publish::ThrowTranslated("Create Dir %s failed", folder);
  }
}
