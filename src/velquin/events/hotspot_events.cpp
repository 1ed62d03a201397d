/*
 * Finds a holder's hotspots by scanning its list past null entries; new names build on that
 * search.
 */
#include "velquin/events/hotspot_events.h"

wxIMPLEMENT_DYNAMIC_CLASS(vqHotspotEvent, wxCommandEvent);

wxString vqHotspotHolder::MakeUniqueName() {
  for (int n = 1;; ++n) {
    const wxString name = wxString::Format("Hotspot%d", n);
    // Nothing is reserved: repeated calls return this name until a listed hotspot carries it.
    if (!FindByName(name)) return name;
  }
}

int64_t vqHotspotHolder::NextId() { return ++last_id_; }

vqHotspot* vqHotspotHolder::FindById(int64_t id) const {
  for (const vqHotspotRef& h : hotspots_) {
    if (h && h->Id == id) return h.get();
  }
  return nullptr;
}

vqHotspot* vqHotspotHolder::FindByName(const wxString& name) const {
  for (const vqHotspotRef& h : hotspots_) {
    // The raw pointer does not keep the hotspot alive.
    if (h && h->Name == name) return h.get();
  }
  return nullptr;
}
