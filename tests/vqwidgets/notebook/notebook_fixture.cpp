/*
 * Gives notebook tests a bar to act on and a compact record of what it notifies. A test can build
 * a bar with MakeBar, attach a BarEvents to it, act, and compare the text that Take returns; for
 * looks, it can read pixels from Paint and match them with Near. BarEvents::On runs inside the
 * event's dispatch, so a veto set there is in the event when the handler returns.
 */
#include "notebook_fixture.h"

#include <wx/settings.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace VQ::Widgets::Testing {

BarEvents::BarEvents(vqNotebookBar* bar) {
  for (const auto* type : {&vqEVT_NOTEBOOKBAR_PAGE_CHANGING, &vqEVT_NOTEBOOKBAR_PAGE_CHANGED,
                           &vqEVT_NOTEBOOKBAR_PAGE_CLOSING, &vqEVT_NOTEBOOKBAR_PAGE_CLOSED,
                           &vqEVT_NOTEBOOKBAR_CONTEXT_MENU}) {
    bar->Bind(*type, &BarEvents::On, this);
  }
}

void BarEvents::On(vqNotebookBarEvent& event) {
  const wxEventType type = event.GetEventType();
  // "menu" is the fall-through: a type added to the bind list in the constructor but not here
  // would be recorded as a menu event.
  const char* name = type == vqEVT_NOTEBOOKBAR_PAGE_CHANGING  ? "changing"
                     : type == vqEVT_NOTEBOOKBAR_PAGE_CHANGED ? "changed"
                     : type == vqEVT_NOTEBOOKBAR_PAGE_CLOSING ? "closing"
                     : type == vqEVT_NOTEBOOKBAR_PAGE_CLOSED  ? "closed"
                                                              : "menu";
  std::ostringstream s;
  s << name << '(' << event.GetSelection() << ',' << event.GetOldSelection() << ')';
  if (!text_.empty()) text_ += ' ';
  text_ += s.str();
  last_id = event.GetId();
  last_object = event.GetEventObject();
  if (std::find(veto.begin(), veto.end(), type) != veto.end()) event.Veto();
}

std::string BarEvents::Take() {
  std::string out;
  // The swap empties the record, so the next call returns just the events that came after this
  // one.
  out.swap(text_);
  return out;
}

void NotebookTest::SetUp() { FrameTest::SetUp(); }

vqNotebookBar* NotebookTest::MakeBar(int y, int width, int tabs, wxWindowID id) {
  auto* bar = new vqNotebookBar(frame(), id);
  // The height is the tab container's own best height, so the row is neither cut nor stretched.
  bar->SetSize(0, y, width, bar->GetTabContainer()->GetBestSize().y);
  for (int i = 0; i < tabs; ++i) bar->AddPage(wxString::Format("%d", i + 1));
  VQ::Test::PumpPending();
  return bar;
}

wxImage NotebookTest::Paint(vqTabContainer* row) {
  return VQ::Test::PaintToImage(row->GetClientSize(), [&](wxDC& dc) {
    row->Renderer()->PaintTabRow(*row, dc, nullptr);
  });
}

wxColour NotebookTest::Face() { return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE); }
wxColour NotebookTest::Shadow() { return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW); }

wxBitmap NotebookTest::Solid(unsigned char red, unsigned char green, unsigned char blue) {
  wxImage image(16, 16);
  image.SetRGB(wxRect(0, 0, 16, 16), red, green, blue);
  return wxBitmap(image);
}

bool Near(const wxColour& a, const wxColour& b, int tolerance) {
  return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
         std::abs(a.Blue() - b.Blue()) <= tolerance;
}

}  // namespace VQ::Widgets::Testing
