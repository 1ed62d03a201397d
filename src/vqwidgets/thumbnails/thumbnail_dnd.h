#pragma once
// Drag and drop inside the thumbnail grid: the drag data (a text in the one custom format
// "vqThumbnailCtrl") and the drop target, which hands a drop of that data to a member of its
// owner (and, when asked, file lists to another) and refuses nothing else outright (other data gets the suggested result). GUI thread
// only.
#include <wx/dataobj.h>
#include <wx/dnd.h>

#include "vqwidgets/guard.h"

namespace VQ::Widgets {

// The format name, and the text the control's drag source carries.
inline constexpr const char kThumbnailDragFormat[] = "vqThumbnailCtrl";

class vqThumbnailDropDataObject : public wxTextDataObject {
 public:
  explicit vqThumbnailDropDataObject(const wxString& text = wxString());

  wxDataFormat GetPreferredFormat(Direction dir = Get) const override;
  size_t GetFormatCount(Direction dir = Get) const override;
  void GetAllFormats(wxDataFormat* formats, Direction dir = Get) const override;
  size_t GetDataSize(const wxDataFormat& format) const override;
  bool GetDataHere(const wxDataFormat& format, void* buffer) const override;
  bool SetData(const wxDataFormat& format, size_t length, const void* buffer) override;
  using wxTextDataObject::GetDataSize;
  using wxTextDataObject::GetDataHere;
  using wxTextDataObject::SetData;

 private:
  wxDataFormat format_;
};

template <class T>
class vqThumbnailDropTarget : public wxDropTarget {
 public:
  using Callback = wxDragResult (T::*)(wxCoord x, wxCoord y);

  using FilesCallback = void (T::*)(const wxArrayString& files);

  // Takes ownership of `data`.
  vqThumbnailDropTarget(T* owner, vqThumbnailDropDataObject* data, Callback callback)
      : wxDropTarget(data), owner_(owner), data_(data), callback_(callback) {}
  // Takes file lists too (the platform keeps one drop target per window), handed to
  // `files_callback`.
  vqThumbnailDropTarget(T* owner, vqThumbnailDropDataObject* data, Callback callback,
                        FilesCallback files_callback)
      : wxDropTarget(new wxDataObjectComposite),
        owner_(owner),
        data_(data),
        callback_(callback),
        files_(new wxFileDataObject),
        files_callback_(files_callback) {
    auto* both = static_cast<wxDataObjectComposite*>(GetDataObject());
    both->Add(data_, true);
    both->Add(files_);
  }

  wxDragResult OnEnter(wxCoord, wxCoord, wxDragResult suggested) override { return suggested; }
  wxDragResult OnDragOver(wxCoord, wxCoord, wxDragResult suggested) override {
    return suggested;
  }
  bool OnDrop(wxCoord, wxCoord) override { return true; }
  // Called from the platform's drag code: nothing may be thrown through it.
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override {
    wxDragResult result = suggested;
    Guarded("vqThumbnailDropTarget::OnData", [&] {
      // A failed fetch must not leave the text of an earlier drop behind.
      data_->SetText(wxString());
      GetData();
      if (files_ && static_cast<wxDataObjectComposite*>(GetDataObject())->GetReceivedFormat() ==
                        wxDataFormat(wxDF_FILENAME)) {
        (owner_->*files_callback_)(files_->GetFilenames());
        result = wxDragCopy;
      } else if (data_->GetText().IsSameAs(kThumbnailDragFormat, false)) {
        result = wxDragNone;  // what a failing callback leaves
        result = (owner_->*callback_)(x, y);
      }
    });
    return result;
  }

 private:
  T* owner_;
  vqThumbnailDropDataObject* data_;  // owned by the base
  Callback callback_;
  wxFileDataObject* files_ = nullptr;  // owned by the base, when file lists are taken
  FilesCallback files_callback_ = nullptr;
};

}  // namespace VQ::Widgets
