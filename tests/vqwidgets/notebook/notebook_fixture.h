#pragma once
// Notebook bars in a shown frame, as the match-point editor lays them out: two bars one above
// the other, 400 pixels wide. Helpers paint a row through its renderer into a memory bitmap and
// record the bar's notifications.
#include <gtest/gtest.h>
#include <wx/dc.h>
#include <wx/frame.h>

#include <string>
#include <vector>

#include "support/gui.h"
#include "vqwidgets/notebook/nb_renderer.h"
#include "vqwidgets/notebook/notebook_bar.h"
#include "vqwidgets/notebook/tab_container.h"

namespace VQ::Widgets::Testing {

// Notifications of one bar as "changing(1,0)"-style text; `veto` names event types to veto.
class BarEvents {
 public:
  explicit BarEvents(vqNotebookBar* bar);
  std::string Take();
  std::vector<wxEventType> veto;
  int last_id = 0;
  wxObject* last_object = nullptr;

 private:
  void On(vqNotebookBarEvent& event);
  std::string text_;
};

class NotebookTest : public VQ::Test::FrameTest {
 protected:
  NotebookTest() : FrameTest(wxSize(600, 200), "Match points") {}
  void SetUp() override;

  // A bar at (0, y) of the frame, `width` wide, with `tabs` tabs captioned "1", "2", ...
  vqNotebookBar* MakeBar(int y, int width, int tabs, wxWindowID id = wxID_ANY);
  static wxImage Paint(vqTabContainer* row);
  static int TabHeight(vqTabContainer* row) { return row->Renderer()->MeasureTabHeight(*row); }
  static wxColour Face();
  static wxColour Shadow();
  // A 16 x 16 picture in one colour.
  static wxBitmap Solid(unsigned char red, unsigned char green, unsigned char blue);
};

// Within `tolerance` on every channel.
bool Near(const wxColour& a, const wxColour& b, int tolerance);

}  // namespace VQ::Widgets::Testing
