// The rules of the advanced settings and of the hand-over, without a display.
#include <gtest/gtest.h>

#include <string>

#include "velquin/app/configuration.h"
#include "velquin/shell/advanced_settings.h"
#include "velquin/shell/app_server.h"

namespace {

using velquin::AdvancedSettings;
namespace HandOver = velquin::HandOver;

// The temporary folder must be given in every case, the program only when the external blender is
// chosen. Just emptiness counts, so a path that doesn't exist passes.
TEST(AdvancedSettingsRules, ValidationTable) {
  struct Case {
    const char* name;
    bool smartblend;
    const char* exe;
    const char* temp;
    bool valid;
  };
  const Case cases[] = {
      {"own blender, folder", false, "", "/data/temp", true},
      {"own blender, no folder", false, "/opt/sb", "", false},
      {"smartblend without its program", true, "", "/data/temp", false},
      {"smartblend, program, folder", true, "/opt/sb", "/data/temp", true},
      {"smartblend, program, no folder", true, "/opt/sb", "", false},
      {"a folder that does not exist is not checked", false, "", "/no/such/place", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(velquin::AdvancedValuesValid(c.smartblend, c.exe, c.temp), c.valid) << c.name;
  }
}

// The separator is added only where it is missing: "/mnt/fast/" gives "/mnt/fast/temp", not a
// doubled slash. A ticked box stands for an interval of 5, an unticked one for 0.
TEST(AdvancedSettingsRules, TempSubFolderAndInterval) {
  EXPECT_EQ(velquin::TempSubFolder("/home/ina/scratch"), "/home/ina/scratch/temp");
  EXPECT_EQ(velquin::TempSubFolder("/"), "/temp") << "a root already ends with the separator";
  EXPECT_EQ(velquin::TempSubFolder("/mnt/fast/"), "/mnt/fast/temp");
  EXPECT_EQ(velquin::IntervalFromCheckBox(true), 5);
  EXPECT_EQ(velquin::IntervalFromCheckBox(false), 0);
}

// Reads the configuration into the record, then writes a second record back. Each setting gets a
// new value in between, so one that WriteTo skipped would still show the old value.
TEST(AdvancedSettingsRules, TheRecordTakesAndGivesBackItsSixSettings) {
  Configuration* c = Configuration::Instance();
  c->CheckForUpdateInterval = 7;
  c->TempPath = "/t";
  c->Acceleration.PreferUsingGPU = false;
  c->Blender.Default = false;
  c->Blender.SmartBlender.Path = "/opt/sb";
  c->Blender.SmartBlender.Param = "-x";
  AdvancedSettings a = AdvancedSettings::From(*c);
  EXPECT_EQ(a.CheckForUpdateInterval, 7);
  EXPECT_EQ(a.TempPath, "/t");
  EXPECT_FALSE(a.PreferUsingGPU);
  EXPECT_FALSE(a.OwnBlender);
  EXPECT_EQ(a.SmartBlendPath, "/opt/sb");
  EXPECT_EQ(a.SmartBlendParam, "-x");
  a = AdvancedSettings{5, "/u", true, true, "", velquin::kDefaultSmartBlendParam};
  a.WriteTo(*c);
  EXPECT_EQ(c->CheckForUpdateInterval, 5);
  EXPECT_EQ(c->TempPath, "/u");
  EXPECT_TRUE(c->Acceleration.PreferUsingGPU);
  EXPECT_TRUE(c->Blender.Default);
  EXPECT_EQ(c->Blender.SmartBlender.Path, "");
  EXPECT_EQ(c->Blender.SmartBlender.Param, "-MinSize 0 -TSmooth 4 -WrapMode 1");
  // The configuration is shared by the whole process; dropping it keeps these values out of later
  // tests.
  Configuration::DestroyInstance();
}

// The whole topic is compared without regard to case, so a trailing space is enough to refuse it.
TEST(HandOverRules, TopicsAndTheSocketBesideTheLock) {
  EXPECT_TRUE(HandOver::AcceptsTopic("only-one"));
  EXPECT_TRUE(HandOver::AcceptsTopic("ONLY-ONE"));
  EXPECT_TRUE(HandOver::AcceptsTopic("Only-One"));
  EXPECT_FALSE(HandOver::AcceptsTopic("only-two"));
  EXPECT_FALSE(HandOver::AcceptsTopic(""));
  EXPECT_FALSE(HandOver::AcceptsTopic("only-one "));
  EXPECT_EQ(HandOver::SocketPath("/run/user/1000/velquin"), "/run/user/1000/velquin/Velquin7");
}

// Passes the full byte count, so zeros inside the string and at its end reach the check.
wxString Requested(const std::string& bytes, wxIPCFormat format = wxIPC_UTF8TEXT) {
  return HandOver::RequestedPath(bytes.data(), bytes.size(), format);
}

TEST(HandOverRules, OnlyAnAbsolutePathWithItsZeroWithinTheCap) {
  using namespace std::string_literals;
  // The `s` suffix keeps the written zero as part of the string; a plain literal would end at it.
  EXPECT_EQ(Requested("/home/ina/trip.vq\0"s), "/home/ina/trip.vq");
  EXPECT_EQ(Requested("/home/ina/Reise \xc3\xbc.vq\0"s), wxString::FromUTF8("/home/ina/Reise \xc3\xbc.vq"));
  EXPECT_EQ(Requested("/home/ina/trip.vq\0"s, wxIPC_TEXT), "/home/ina/trip.vq");
  struct Case {
    const char* name;
    std::string bytes;
    wxIPCFormat format;
  };
  // A refusal is an empty result. The zero inside matters because the path would otherwise be cut
  // to "/home/ina". The last row has one slash, kMaxRequest - 1 letters and the zero, together
  // kMaxRequest + 1 bytes.
  const Case refused[] = {
      {"relative", "trip.vq\0"s, wxIPC_UTF8TEXT},
      {"home shorthand", "~/trip.vq\0"s, wxIPC_UTF8TEXT},
      {"no terminating zero", "/home/ina/trip.vq"s, wxIPC_UTF8TEXT},
      {"a zero inside", "/home/ina\0/etc/passwd\0"s, wxIPC_UTF8TEXT},
      {"empty", "\0"s, wxIPC_UTF8TEXT},
      {"not UTF-8", "/home/\xff\xfe.vq\0"s, wxIPC_UTF8TEXT},
      {"binary format", "/home/ina/trip.vq\0"s, wxIPC_PRIVATE},
      {"wide text", "/home/ina/trip.vq\0"s, wxIPC_UNICODETEXT},
      {"one past the cap", "/" + std::string(HandOver::kMaxRequest - 1, 'a') + "\0"s,
       wxIPC_UTF8TEXT},
  };
  for (const Case& c : refused) EXPECT_EQ(Requested(c.bytes, c.format), "") << c.name;
  // One slash, kMaxRequest - 2 letters and the zero make exactly kMaxRequest bytes. The cap counts
  // the zero, the returned path doesn't, so its length is one less.
  const std::string longest = "/" + std::string(HandOver::kMaxRequest - 2, 'a') + "\0"s;
  EXPECT_EQ(Requested(longest).length(), HandOver::kMaxRequest - 1) << "the cap itself";
  // A null pointer is refused even when a size comes with it.
  EXPECT_EQ(HandOver::RequestedPath(nullptr, 5, wxIPC_UTF8TEXT), "");
}

}  // namespace
