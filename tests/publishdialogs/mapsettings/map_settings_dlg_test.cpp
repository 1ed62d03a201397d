// The map settings dialog in a real window: its fields, results and the link server's port,
// with the test as the only page (no page file in the page folder); then end to end with the
// offline pages the build installs, in WebKitGTK.
#include "publishdialogs/mapsettings/google_map_param_set_dlg.h"

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "mapsettings/map_dialog_fixture.h"
#include "publishdialogs/maplink/page_messages.h"
#include "support/panel_fixture.h"
#include "support/websocket_client.h"
#include "vqwidgets/controls/spin_ctrl.h"

namespace {

using VQ::Test::PumpUntil;

class MapSettingsDialog : public VQ::Test::MapDialogTest {};

// Listens on 127.0.0.1:port for the test's time; false when something else already does.
class PortBlocker {
 public:
  // Success needs both bind and listen. Address reuse is set before bind, so that closed
  // connections lingering from an earlier test do not block the port; on Linux a live listener
  // still makes bind fail.
  explicit PortBlocker(std::uint16_t port) {
    // Close-on-exec keeps child processes, such as those of the web engine, from inheriting the
    // socket and holding the port after this object has closed it.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    const int reuse = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    held_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 1) == 0;
  }
  ~PortBlocker() { ::close(fd_); }
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// For provider 1 a centre of 0, 0 means "none given", and the default replaces it. The converted
// flag passed in belonged to the given centre, so it is dropped too.
TEST_F(MapSettingsDialog, ProviderOneWithoutCentreOpensOnItsDefault) {
  wxGoogleMapParamSetDlg* d = Make(1, 0, 0, 25, 2, true);
  EXPECT_DOUBLE_EQ(d->longitude, 116.39126);
  EXPECT_DOUBLE_EQ(d->latitude, 39.90713);
  EXPECT_FALSE(d->skewFlag) << "the default centre is not converted yet";
  EXPECT_EQ(d->GetTitle(), "Map Settings");
  EXPECT_TRUE(d->GetIcon().IsOk());
  EXPECT_EQ(d->GetWindowStyleFlag() & (wxRESIZE_BORDER | wxMAXIMIZE_BOX), 0);
  const int result = Run([&](wxGoogleMapParamSetDlg& dialog) {
    EXPECT_EQ(LongitudeField()->GetValue(), "116.391260");
    EXPECT_EQ(LatitudeField()->GetValue(), "39.907130");
    EXPECT_EQ(ZoomField()->GetValue(), 14) << "a zoom of 25 leaves the field at 14";
    EXPECT_EQ(MapModeChoice()->GetValue(), "Map") << "map type 2 shows as the road map";
    // Ends the modal loop from inside the steps, so Run finds the dialog closed and leaves the OK
    // result alone.
    VQ::Test::Click(dialog.FindWindow(wxID_OK));
  });
  EXPECT_EQ(result, wxID_OK);
  // OK reads the fields back: the 25 and the 2 passed in are replaced by the 14 and the road map
  // that the fields showed.
  EXPECT_EQ(d->zoomLevel, 14);
  EXPECT_EQ(d->mapType, 0);
  EXPECT_TRUE(d->showToolbar);
  EXPECT_DOUBLE_EQ(d->longitude, 116.39126);
}

// The default centre needs both provider 1 and two zeros. One zero with provider 1, or two zeros
// with provider 0, leaves centre and flag as given.
TEST_F(MapSettingsDialog, OtherCentresAreKept) {
  for (auto [provider, lng, lat] : {std::tuple{1, 0.0, 10.0}, std::tuple{0, 0.0, 0.0}}) {
    wxGoogleMapParamSetDlg* d = Make(provider, lng, lat, 5, 0, true);
    EXPECT_DOUBLE_EQ(d->longitude, lng) << provider;
    EXPECT_DOUBLE_EQ(d->latitude, lat) << provider;
    EXPECT_TRUE(d->skewFlag) << provider;
  }
}

TEST_F(MapSettingsDialog, TypedValuesOutsideTheirRanges) {
  wxGoogleMapParamSetDlg* d = Make(0, 8.5, 47.25, 6, 1);
  const int result = Run([&](wxGoogleMapParamSetDlg& dialog) {
    EXPECT_EQ(MapModeChoice()->GetValue(), "Satellite");
    VQ::Test::TypeZoom(ZoomField(), "30");
    EXPECT_EQ(ZoomField()->GetValue(), 14) << "typing 30 gives 14, not 19";
    // ChangeValue sends no text event, so these values can only get in when OK reads the fields.
    // Each is judged alone: 500 is dropped and 8.5 stays, while -12.5 is taken.
    LongitudeField()->ChangeValue("500");
    LatitudeField()->ChangeValue("-12.5");
    VQ::Test::Click(dialog.FindWindow(wxID_OK));
  });
  EXPECT_EQ(result, wxID_OK) << "a field out of its range does not keep the dialog open";
  EXPECT_DOUBLE_EQ(d->longitude, 8.5) << "500 is no longitude";
  EXPECT_DOUBLE_EQ(d->latitude, -12.5);
  EXPECT_EQ(d->zoomLevel, 14);
  EXPECT_EQ(d->mapType, 1);
}

// Reports are written to the dialog's members as they arrive, not just to the fields, so Cancel
// does not take them back.
TEST_F(MapSettingsDialog, PageReportsReachTheFieldsAndStayAfterCancel) {
  wxGoogleMapParamSetDlg* d = Make(0, 1, 2, 5, 0);
  const int result = Run([&](wxGoogleMapParamSetDlg&) {
    // The server picks its port itself, so it has to be asked for.
    const auto port = static_cast<std::uint16_t>(d->GetPort());
    ASSERT_TRUE(VQ::Test::SendPageMessage(port, Token(), "pos:lng=10.5,lat=-20.25"));
    ASSERT_TRUE(VQ::Test::SendPageMessage(port, Token(), "zoom:7"));
    ASSERT_TRUE(VQ::Test::SendPageMessage(port, Token(), "maptype:satellite"));
    // Coordinates that are none are ignored; the next report is applied again.
    ASSERT_TRUE(VQ::Test::SendPageMessage(port, Token(), "pos:lng=nan,lat=91"));
    // The map type was sent after the position and the zoom, so once it shows, the two earlier
    // reports are expected in their fields as well.
    EXPECT_TRUE(PumpUntil([&] { return MapModeChoice()->GetValue() == "Satellite"; }));
    EXPECT_EQ(LongitudeField()->GetValue(), "10.500000");
    EXPECT_EQ(LatitudeField()->GetValue(), "-20.250000");
    EXPECT_EQ(ZoomField()->GetValue(), 7);
    // A zoom the field cannot show leaves the field as it is.
    ASSERT_TRUE(VQ::Test::SendPageMessage(port, Token(), "zoom:25"));
    // The member is watched because the field will not show 25.
    EXPECT_TRUE(PumpUntil([&] { return d->zoomLevel == 25; }));
    EXPECT_EQ(ZoomField()->GetValue(), 7);
    // Someone without the dialog's token is not heard.
    EXPECT_FALSE(VQ::Test::SendPageMessage(port, Token() + "x", "zoom:3"));
  });
  EXPECT_EQ(result, wxID_CANCEL);
  // These also show that the report with nan and 91 changed nothing, although it was sent after
  // the good one.
  EXPECT_DOUBLE_EQ(d->longitude, 10.5);
  EXPECT_DOUBLE_EQ(d->latitude, -20.25);
  // Unlike after OK, the field's 7 is not read back, so the 25 from the page remains.
  EXPECT_EQ(d->zoomLevel, 25);
  EXPECT_EQ(d->mapType, 1);
}

// The temporary blocker is gone when the function returns, which frees the port again. The answer
// holds only for that moment, so callers use it to decide whether an exact port can be expected.
bool PortIsFree(std::uint16_t port) { return PortBlocker(port).held(); }

TEST_F(MapSettingsDialog, PageAddressCarriesThePortAndTheToken) {
  // Asked before the dialog is made, because its own server would then occupy the port.
  const bool free_4567 = PortIsFree(4567);
  wxGoogleMapParamSetDlg* d = Make(1, 0, 0, 5, 0);
  EXPECT_GE(d->GetPort(), 4567u);
  // The exact number can be expected only if the port was free; otherwise the server may have
  // moved further up.
  if (free_4567) {
    EXPECT_EQ(d->GetPort(), 4567u);
  }
  const wxString address = d->GetPageAddress();
  EXPECT_TRUE(address.StartsWith("file://")) << address;
  const wxString tail = wxString::Format("/BaiduMap.htm?serverport=%u&token=", d->GetPort());
  EXPECT_NE(address.Find(tail), wxNOT_FOUND) << address;
  EXPECT_EQ(Token().size(), 32u) << address;
  EXPECT_EQ(d->GetWebView()->GetName(), "wxWebView");
  EXPECT_EQ(d->GetWebView()->GetId(), MapSettingsIds::kWebView);

  // A second dialog while the first listens: another port further up, another token.
  wxGoogleMapParamSetDlg second(nullptr, wxID_ANY, "Map Settings", wxDefaultPosition,
                                wxSize(400, 900), 0, 0, 0, 5, 0, true, 0, false);
  // The first dialog still listens, so the second cannot get the same port and must move up. Its
  // provider is 0, which also selects the other page file.
  EXPECT_GT(second.GetPort(), d->GetPort());
  EXPECT_NE(second.GetPageAddress().Find(
                wxString::Format("/GoogleMap.htm?serverport=%u&token=", second.GetPort())),
            wxNOT_FOUND);
  // Each dialog has a token of its own, so a page opened for one does not hold the other's.
  EXPECT_NE(second.GetPageAddress().AfterLast('='), d->GetPageAddress().AfterLast('='));
}

TEST_F(MapSettingsDialog, ATakenPortMovesTheServerToTheNext) {
  // Has to stay alive while the dialog is made; it holds the port until the test ends.
  PortBlocker blocker(4567);
  if (!blocker.held()) GTEST_SKIP() << "another program listens on 4567";
  const bool free_4568 = PortIsFree(4568);
  wxGoogleMapParamSetDlg* d = Make(1, 0, 0, 5, 0);
  EXPECT_GT(d->GetPort(), 4567u);
  // If 4568 was taken as well, the server goes on searching and only "above 4567" can be checked.
  if (free_4568) {
    EXPECT_EQ(d->GetPort(), 4568u);
    EXPECT_NE(d->GetPageAddress().Find("BaiduMap.htm?serverport=4568&token="), wxNOT_FOUND);
  }
}

// wxWidgets creates the object by class name through the default constructor, so this covers the
// defaults and the class registration. An unknown name gives null, which the cast passes on to the
// assertion.
TEST_F(MapSettingsDialog, TheClassFactoryMakesTheDefaultDialog) {
  std::unique_ptr<wxObject> made(wxCreateDynamicObject("wxGoogleMapParamSetDlg"));
  auto* d = dynamic_cast<wxGoogleMapParamSetDlg*>(made.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetTitle(), "Map Settings");
  EXPECT_EQ(d->zoomLevel, 5);
  EXPECT_EQ(d->mapType, 0);
  EXPECT_EQ(d->mapProvider, 0);
  EXPECT_TRUE(d->showToolbar);
  EXPECT_FALSE(d->skewFlag);
  EXPECT_DOUBLE_EQ(d->longitude, 0);
  EXPECT_NE(d->GetPageAddress().Find("/GoogleMap.htm?serverport="), wxNOT_FOUND);
}

// ---- End to end: the installed offline pages in WebKitGTK ----

class OfflineMapPage : public VQ::Test::MapDialogTest {
 protected:
  // The order matters: the base saves the previous folder and sets the empty one. Called the other
  // way round, it would save the installed folder as the previous one and then replace it with the
  // empty one.
  void SetUp() override {
    MapDialogTest::SetUp();
    UseInstalledPages();
  }
  // The title becomes the page's own once the document has loaded, which makes it a sign that
  // scripts can be run.
  bool PageLoaded(const wxString& title) {
    return PumpUntil([&] { return dialog().GetWebView()->GetCurrentTitle() == title; }, 30000);
  }
  // The label reads like "51.250000, -0.500000 · zoom 5", latitude first. Tests therefore match
  // its start for the centre and its end for the zoom.
  wxString CentreLabel() { return Eval("document.getElementById('centre').textContent"); }
};

// Reads the page files as plain text, without a dialog or a web engine.
TEST_F(OfflineMapPage, InstalledPagesLoadNoRemoteCode) {
  for (const char* name : {"BaiduMap.htm", "GoogleMap.htm"}) {
    wxString text;
    ASSERT_TRUE(wxFFile(wxGoogleMapParamSetDlg::PageFolder + "/" + name).ReadAll(&text)) << name;
    EXPECT_EQ(text.Find("src="), wxNOT_FOUND) << name << " loads a file";
    EXPECT_EQ(text.Find("<link"), wxNOT_FOUND) << name;
    EXPECT_EQ(text.Find("import"), wxNOT_FOUND) << name;
    // Every address in it is the link server's.
    for (size_t at = text.find("://"); at != wxString::npos; at = text.find("://", at + 3)) {
      EXPECT_EQ(text.Mid(at - 2, 15), "ws://127.0.0.1:") << name << " at " << at;
    }
    // This policy refuses every kind of load that no other directive in the page allows.
    EXPECT_NE(text.Find("default-src 'none'"), wxNOT_FOUND) << name << " has no content policy";
  }
}

// The steps build on one another, and each waits for its effect to show before the next begins,
// because messages between page and dialog arrive later through the event loop. The centre is
// given as 0, 0, so the page starts at the provider's default.
TEST_F(OfflineMapPage, BaiduPageAndDialogTalkBothWays) {
  wxGoogleMapParamSetDlg* d = Make(1, 0, 0, 12, 0);
  ASSERT_NE(d->GetWebView(), nullptr) << "no web engine";
  const int result = Run([&](wxGoogleMapParamSetDlg& dialog) {
    ASSERT_TRUE(PageLoaded("Baidu Map")) << dialog.GetWebView()->GetCurrentURL();
    // web_inited and map_inited came: the page knows its size and converted the centre.
    ASSERT_TRUE(PumpUntil([&] { return d->skewFlag; }, 30000)) << "no map_inited";
    // The page sizes its canvas from the setMapSize script, so canvas and web view must agree to
    // the pixel.
    const wxSize view = dialog.GetWebView()->GetClientSize();
    EXPECT_TRUE(PumpUntil([&] {
      return Eval("var m = document.getElementById('map'); m.width + 'x' + m.height") ==
             wxString::Format("%dx%d", view.x, view.y);
    }));
    EXPECT_TRUE(PumpUntil([&] { return CentreLabel().StartsWith("39.907130, 116.391260"); }))
        << CentreLabel();

    // A drag on the map: 100 pixels right and 40 down shows what lies west and north.
    const wxString before = LongitudeField()->GetValue();
    // The moves and the release go to the window, as in a drag that may leave the canvas. Events
    // dispatched this way are handled at once, so the page has processed the whole drag when the
    // script returns.
    EXPECT_EQ(Eval("(function () {"
                   "  var c = document.getElementById('map'), r = c.getBoundingClientRect();"
                   "  var x = r.left + r.width / 2, y = r.top + r.height / 2;"
                   "  function ev(type, target, px, py) {"
                   "    target.dispatchEvent(new MouseEvent(type, {bubbles: true,"
                   "        cancelable: true, clientX: px, clientY: py, button: 0}));"
                   "  }"
                   "  ev('mousedown', c, x, y); ev('mousemove', window, x + 50, y + 20);"
                   "  ev('mousemove', window, x + 100, y + 40); ev('mouseup', window, x + 100, y + 40);"
                   "  return 'dragged';"
                   "})()"),
              "dragged");
    // Waiting for the field to change covers the whole way from the page through the link server
    // to the dialog.
    ASSERT_TRUE(PumpUntil([&] { return LongitudeField()->GetValue() != before; }, 15000))
        << "no pos: message reached the dialog";
    // The map follows the pointer, so the centre moves the opposite way: longitude falls and
    // latitude rises.
    EXPECT_LT(d->longitude, 116.39126);
    EXPECT_GT(d->latitude, 39.90713);
    // The dialog's values are put into the page's six-decimal form, so that both sides are
    // compared as the same text.
    EXPECT_TRUE(CentreLabel().StartsWith(wxString::FromUTF8(
        VQ::MapLink::FixedSix(d->latitude) + ", " + VQ::MapLink::FixedSix(d->longitude))))
        << CentreLabel();

    // A centre typed into the fields reaches the page on Return.
    LongitudeField()->ChangeValue("10.5");
    LatitudeField()->ChangeValue("20.25");
    // Filling the fields alone sends nothing to the page; Return in one of them sends both
    // coordinates.
    VQ::Test::PressEnter(LatitudeField());
    EXPECT_TRUE(PumpUntil([&] { return CentreLabel().StartsWith("20.250000, 10.500000"); }))
        << CentreLabel();

    // The zoom field and the mode choice drive the page too.
    VQ::Test::TypeZoom(ZoomField(), "9");
    EXPECT_TRUE(PumpUntil([&] { return CentreLabel().EndsWith("zoom 9"); })) << CentreLabel();
    VQ::Test::SelectItem(MapModeChoice(), 1);
    EXPECT_TRUE(PumpUntil([&] {
      return Eval("document.getElementById('satellite').className") == "on";
    }));
    // Zooming in the page reaches the field.
    Eval("document.getElementById('zoomin').click(); 'clicked'");
    // One click raises the 9 typed above to 10, which has to come back as a zoom report.
    EXPECT_TRUE(PumpUntil([&] { return ZoomField()->GetValue() == 10; }, 15000));
    VQ::Test::SaveWindowPng(&dialog, "map-settings-baidu-offline");

    // The page reads no other file.
    EXPECT_EQ(Eval("(function () {"
                   "  try {"
                   "    var x = new XMLHttpRequest(); x.open('GET', 'GoogleMap.htm', false);"
                   "    x.send(); return 'read ' + x.status + ' ' + x.responseText.length;"
                   "  } catch (e) { return 'refused'; }"
                   "})()"),
              "refused");
    VQ::Test::Click(dialog.FindWindow(wxID_OK));
  });
  // OK reads back what the steps left in the fields: the typed centre, the zoom raised from 9 to
  // 10, and the satellite choice.
  EXPECT_EQ(result, wxID_OK);
  EXPECT_DOUBLE_EQ(d->longitude, 10.5);
  EXPECT_DOUBLE_EQ(d->latitude, 20.25);
  EXPECT_EQ(d->zoomLevel, 10);
  EXPECT_EQ(d->mapType, 1);
  EXPECT_TRUE(d->skewFlag);
}

// The steps press no button, so Run cancels the dialog, and its result does not matter here.
TEST_F(OfflineMapPage, GooglePageIsCentredAtOnce) {
  wxGoogleMapParamSetDlg* d = Make(0, -0.5, 51.25, 5, 1);
  ASSERT_NE(d->GetWebView(), nullptr) << "no web engine";
  Run([&](wxGoogleMapParamSetDlg&) {
    ASSERT_TRUE(PageLoaded("Google Map"));
    // The whole label is compared, so centre and zoom must both come from the values given to
    // Make.
    EXPECT_TRUE(PumpUntil([&] { return CentreLabel() == wxString::FromUTF8("51.250000, -0.500000 \u00b7 zoom 5"); }, 30000))
        << CentreLabel();
    EXPECT_EQ(Eval("document.getElementById('satellite').className"), "on");
  });
  EXPECT_FALSE(d->skewFlag) << "only provider 1 converts";
}

}  // namespace
