#pragma once
// The hotspot helpers of the hotspot editing: the hotspot records a holder keeps, the holder's
// names and identifiers, and the event that carries hotspots between the hotspot windows.
// GUI thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

// One hotspot as a holder knows it.
struct vqHotspot {
  int64_t Id = 0;
  wxString Name;
};
using vqHotspotRef = std::shared_ptr<vqHotspot>;

class vqHotspotHolder {
 public:
  virtual ~vqHotspotHolder() = default;

  // "Hotspot%d" with the smallest n from 1 up that no held hotspot has as its name (letter
  // case counts).
  virtual wxString MakeUniqueName();
  // Counts on and returns the new value (1 first).
  virtual int64_t NextId();

  // The first held hotspot, in list order, with that identifier or exactly that name; null
  // when none has.
  vqHotspot* FindById(int64_t id) const;
  vqHotspot* FindByName(const wxString& name) const;

  std::vector<vqHotspotRef>& Hotspots() { return hotspots_; }
  const std::vector<vqHotspotRef>& Hotspots() const { return hotspots_; }

 protected:
  int64_t last_id_ = 0;
  std::vector<vqHotspotRef> hotspots_;
};

// Hotspots between the hotspot windows; its type is the sender's. Can be created by class
// name; a copy shares the hotspot records, not copies of them.
class vqHotspotEvent : public wxCommandEvent {
 public:
  explicit vqHotspotEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqHotspotEvent(*this); }

  std::array<unsigned char, 16> Block{};  // copied as one block from the hotspot concerned
  std::array<int64_t, 4> Values{};        // further values; zero unless the sender sets them
  int32_t Code = 0;                       // 1: a hotspot chosen in a hotspot list
  std::vector<vqHotspotRef> Hotspots;     // the hotspots concerned

 private:
  wxDECLARE_DYNAMIC_CLASS(vqHotspotEvent);
};
