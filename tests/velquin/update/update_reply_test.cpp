// The update check's exchange without a window: the form body, the reply grammar and the
// addresses its button may open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/launcher.h"
#include "support/recording_launcher.h"
#include "velquin/update/update_reply.h"

namespace {

using velquin::ParseUpdateReply;
using velquin::UpdateReply;

// Serves both as the link of replies that name no download and as the base for relative links.
const char kSite[] = "https://www.zedadudazev.example/";

TEST(UpdateRequest, TheBodyAsTheServerReadsIt) {
  // The fields and their order are compared as one string, so a reordered body fails too.
  EXPECT_EQ(velquin::UpdateRequestBody("10.03.5436", "Velquin"),
            "Version=10.03.5436&ProductName=Velquin&SystemInfo=windows");
  // Values that would change the form's fields are encoded.
  EXPECT_EQ(velquin::UpdateRequestBody("1&x=2", "Tavelle Velquin"),
            "Version=1%26x%3D2&ProductName=Tavelle%20Velquin&SystemInfo=windows");
}

// One reply with what the parser must make of it. ignored is the version passed in as the one to
// skip, ignored_after the flag that comes out; code is -1 when no SUCCESS marker is found.
struct ReplyCase {
  const char* name;
  const char* text;
  const char* ignored;
  int code;
  const char* message;
  const char* link;
  const char* server_version;
  bool ignored_after;
};

const char kNewer[] = "SUCCESS=0\nRURL=downloads/7.2\nRInfo=Fixes\nRVer=7.2";

// The message joins RVer, RInfo and a newline as they were sent, while link and server_version are
// trimmed. With "RVer= 8.0 " the message keeps both spaces and the carriage return after "A, B",
// yet the version is "8.0" and matches the ignored "8.0". Matching is by text, so "7.2.0" does not
// cover "7.2". An error marker beats an up-to-date one, wherever it stands.
const ReplyCase kReplies[] = {
    {"Newer", kNewer, "", 0, "The latest version is:7.2Fixes\n", "downloads/7.2", "7.2", false},
    {"NewerButIgnored", kNewer, "7.2", 0, "The latest version is:7.2Fixes\n", "downloads/7.2",
     "7.2", true},
    {"IgnoredIsExactText", kNewer, "7.2.0", 0, "The latest version is:7.2Fixes\n",
     "downloads/7.2", "7.2", false},
    {"NewerWithSpacesAndCrLf", "SUCCESS=0\r\nRURL= https://dl.example/v8 \r\nRInfo=A, B\r\nRVer= 8.0 ",
     "8.0", 0, "The latest version is: 8.0 A, B\r\n", "https://dl.example/v8", "8.0", true},
    {"UpToDate", "SUCCESS=1", "", 1, "The version you are using is the latest.", kSite, "", false},
    {"ServerError", "SUCCESS=2\nErrMsg=Database offline\nMore=1", "", 2, "Database offline", kSite,
     "", false},
    {"ErrorBeforeMarker", "ErrMsg=Try later\r\nSUCCESS=2", "", 2, "Try later", kSite, "", false},
    {"ErrorWinsOverUpToDate", "SUCCESS=1 SUCCESS=2 ErrMsg=x", "", 2, "x", kSite, "", false},
    {"NoMarker", "Status=fine", "", -1, "", "before", "", false},
    {"Empty", "", "", -1, "", "before", "", false},
    {"MarkerCaseCounts", "success=1", "", -1, "", "before", "", false},
};

class Replies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, ReadAsTheDialogShowsThem) {
  const ReplyCase& c = GetParam();
  // The last argument is the link held so far. Rows without a marker expect "before" back, which
  // shows that an unreadable reply leaves it alone.
  const UpdateReply r = ParseUpdateReply(c.text, c.ignored, kSite, "before");
  EXPECT_EQ(r.code, c.code);
  EXPECT_EQ(r.message, c.message);
  EXPECT_EQ(r.link, c.link);
  EXPECT_EQ(r.server_version, c.server_version);
  EXPECT_EQ(r.ignored, c.ignored_after);
}

INSTANTIATE_TEST_SUITE_P(All, Replies, ::testing::ValuesIn(kReplies),
                         [](const auto& i) { return std::string(i.param.name); });

using Recorder = VQ::Test::RecordingLauncher;

struct LinkCase {
  const char* name;
  const char* link;
  const char* opened;  // "" when nothing may start
};

// Both relative forms must give one slash after the host, although the site ends in a slash and
// one link begins with it. An empty link opens nothing and does not fall back to the site.
const LinkCase kLinks[] = {
    {"Http", "http://dl.example/v8", "http://dl.example/v8"},
    {"Https", "https://dl.example/v8?a=1", "https://dl.example/v8?a=1"},
    {"Relative", "downloads/7.2", "https://www.zedadudazev.example/downloads/7.2"},
    {"RootRelative", "/downloads/7.2", "https://www.zedadudazev.example/downloads/7.2"},
    {"File", "file:///etc/passwd", ""},
    {"Javascript", "javascript:alert(1)", ""},
    {"OtherScheme", "mailto:me@example.org", ""},
    {"Empty", "", ""},
};

class Links : public ::testing::TestWithParam<LinkCase> {};

TEST_P(Links, OnlyWebAddressesReachTheBrowser) {
  const LinkCase& c = GetParam();
  Recorder recorder;
  VQ::Platform::Launcher* previous = VQ::Platform::InstallLauncher(&recorder);
  const bool opened = velquin::OpenUpdateLink(c.link, kSite);
  // The former launcher returns before the checks, since a failing ASSERT leaves the function at
  // once and would otherwise leave a pointer to the local recorder installed.
  VQ::Platform::InstallLauncher(previous);
  if (std::string(c.opened).empty()) {
    EXPECT_FALSE(opened);
    EXPECT_TRUE(recorder.launches.empty());
  } else {
    EXPECT_TRUE(opened);
    ASSERT_EQ(recorder.launches.size(), 1u);
    // The address must arrive as a single argument of its own, query included.
    EXPECT_EQ(recorder.launches[0], (std::vector<std::string>{"xdg-open", c.opened}));
  }
}

INSTANTIATE_TEST_SUITE_P(All, Links, ::testing::ValuesIn(kLinks),
                         [](const auto& i) { return std::string(i.param.name); });

// The base is held to the same rule as the link: a file address or an empty site gives no address
// at all.
TEST(UpdateLinks, ARelativeLinkNeedsAWebSiteToStandOn) {
  EXPECT_EQ(velquin::UpdateLinkAddress("downloads/7.2", "file:///srv/"), "");
  EXPECT_EQ(velquin::UpdateLinkAddress("downloads/7.2", ""), "");
}

}  // namespace
