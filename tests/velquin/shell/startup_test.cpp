// The program itself, started as a child process with its own home, data and runtime folders:
// its start-up steps in order, shut-down in reverse (also on a termination signal), the run
// folders of killed runs, and the starts that must fail.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/defs.h>
#include <wx/ipc.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/gui.h"
#include "support/locales.h"
#include "support/temp_dir.h"
#include "velquin/stitchproject/project_file.h"

namespace {

using VQ::Test::ChildProcess;
using VQ::Test::ChildResult;
using VQ::Test::ReadFileText;
using VQ::Test::WriteFileText;
using Env = std::map<std::string, std::optional<std::string>>;

const std::string kProgram = VQ_PROGRAM;

bool Exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  return names;
}

// Positions of each needle in `text`, in order; -1 for a missing one.
std::vector<long> Positions(const std::string& text, const std::vector<std::string>& needles) {
  std::vector<long> at;
  for (const std::string& n : needles) {
    const auto p = text.find(n);
    at.push_back(p == std::string::npos ? -1 : static_cast<long>(p));
  }
  return at;
}

bool Ascending(const std::vector<long>& at) {
  for (std::size_t i = 0; i < at.size(); ++i) {
    if (at[i] < 0 || (i > 0 && at[i] <= at[i - 1])) return false;
  }
  return true;
}

class Program : public ::testing::Test {
 protected:
  Program() {
    for (const char* d : {"home", "data", "run", "tmp", "config"}) {
      std::system(("mkdir -p '" + dir_.file(d) + "'").c_str());
    }
    ::chmod(dir_.file("run").c_str(), 0700);
  }
  Env Environment() const {
    return {{"HOME", dir_.file("home")},
            {"XDG_DATA_HOME", dir_.file("data")},
            {"XDG_RUNTIME_DIR", dir_.file("run")},
            {"XDG_CONFIG_HOME", dir_.file("config")},
            {"TMPDIR", dir_.file("tmp")},
            {"VELQUIN_PROMPTS", "stderr"},
            {"VELQUIN_QUIT_AFTER_START", "1"},
            {"VELQUIN_APPDIR", std::nullopt},
            {"NO_AT_BRIDGE", "1"},
            {"LANG", "C"},
            {"LC_ALL", std::nullopt}};
  }
  ChildResult Run(const std::vector<std::string>& args, Env changes = {}) const {
    Env env = Environment();
    for (auto& [k, v] : changes) env[k] = v;
    std::vector<std::string> argv{kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    return VQ::Test::RunChild(argv, env, 60000);
  }
  // Runs the program with `args` until its log holds `text` (or 60 s passed), then ends it
  // the way a log-out does.
  ChildResult RunUntilLogged(const std::vector<std::string>& args, const std::string& text) const {
    Env env = Environment();
    env["VELQUIN_QUIT_AFTER_START"] = std::nullopt;
    std::vector<std::string> argv{kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess child(argv, env);
    if (!child.Start()) return {};
    for (int i = 0; i < 6000 && child.Running(); ++i) {
      if (Log().find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(Log().find(text), std::string::npos) << Log();
    ::kill(child.pid(), SIGTERM);
    return child.Wait(30000);
  }
  std::string data() const { return DataOf(dir_.file("data")); }
  static std::string DataOf(const std::string& xdg) {
    return xdg + "/Zedadudazev Skeinmark/Professional";
  }
  std::string Log() const { return ReadFileText(data() + "/main_runtime.log"); }
  // Waits until the program of `child` has shown its frame (its log in `data` says so) and
  // made its run folder in `temp`, a folder not listed in `known`; "" when it did not start.
  static std::string WaitForRunFolder(ChildProcess& child, const std::string& data,
                                      const std::string& temp,
                                      const std::vector<std::string>& known = {}) {
    for (int i = 0; i < 3000 && child.Running(); ++i) {
      if (ReadFileText(data + "/main_runtime.log").find("start-up done") != std::string::npos) {
        for (const std::string& e : Entries(temp)) {
          const std::string run = temp + "/" + e;
          if (e.rfind("velquin-", 0) == 0 &&
              std::find(known.begin(), known.end(), run) == known.end())
            return run;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

  std::string Socket() const { return dir_.file("run") + "/velquin/Velquin7"; }
  // Waits (handling the test program's own events) until the log holds `text`.
  bool WaitForLog(const std::string& text, int ms = 30000) const {
    return VQ::Test::PumpUntil([&] { return Log().find(text) != std::string::npos; }, ms);
  }

  VQ::Test::TempDir dir_;
};

TEST_F(Program, ACleanStartRunsItsStepsInOrderAndShutsDownInReverse) {
  const ChildResult r = Run({});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.code, 0) << r.err;
  for (const char* d : {"", "/opt", "/kernel", "/temp"}) {
    EXPECT_TRUE(Exists(data() + d)) << data() << d;
  }
  for (const char* f : {"/sk7Config.xml", "/main_runtime.log", "/out.log"}) {
    EXPECT_TRUE(Exists(data() + f)) << f;
  }
  const std::string log = Log();
  std::vector<std::string> steps;
  for (int s = 1; s <= 16; ++s) steps.push_back("start-up step " + std::to_string(s) + " (");
  EXPECT_TRUE(Ascending(Positions(log, steps))) << log;
  EXPECT_TRUE(Ascending(Positions(
      log, {"Version : Velquin Professional 10.03.5436", "build : ", "Init all ihs over",
            "Configure over", "Init language over", "Try to get gpu devices info",
            "Number of gpu devices: ", "Quicktime may not be installed.",
            "start-up done: frame shown after", "shut-down step 1 (documents)",
            "shut-down step 2 (thread pool)", "shut-down step 3 (language)",
            "shut-down step 4 (image pool)", "shut-down step 5 (settings)"})))
      << log;
  EXPECT_EQ(log.find("shut-down step 6"), std::string::npos) << "after the log is closed";
  EXPECT_TRUE(Ascending(Positions(r.err, {"shut-down step 6 (log)", "shut-down step 7",
                                          "shut-down step 8 (temporary folder)"})))
      << r.err;
  EXPECT_TRUE(Entries(data() + "/temp").empty()) << "the run folder is gone, temp stays";
  const std::string settings = ReadFileText(data() + "/sk7Config.xml");
  EXPECT_NE(settings.find("<VelquinConfig Language=\"English"), std::string::npos);
  // The publish settings' whole tree, down to the map button's zoom level.
  for (const char* part : {"<Format html5=\"true\"", "<LoadingWndSettings BackgroundColor=\"white\"",
                           "<ControlButtons>", "<SwitchedImagePath ", "<MapSettigns ZoomLevel=\"14\" />",
                           "<Flash InitLitPlanet=\"false\""}) {
    EXPECT_NE(settings.find(part), std::string::npos) << part;
  }
}

TEST_F(Program, TheVersionFileOfTheApplicationFolder) {
  // An application folder of the test's own: only the product name is given.
  const std::string app = dir_.file("app");
  std::system(("mkdir -p '" + app + "/help'").c_str());
  ASSERT_TRUE(WriteFileText(app + "/help/ver.xml", "<VERSION><PRODUCTNAME>Skein</PRODUCTNAME></VERSION>"));
  ChildResult r = Run({}, {{"VELQUIN_APPDIR", app}});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(Log().find("Version : Skein Professional .\n"), std::string::npos) << Log();
  std::remove((app + "/help/ver.xml").c_str());
  r = Run({}, {{"VELQUIN_APPDIR", app}});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(Log().find("Version : Velquin Professional 10.03.5436"), std::string::npos);
}

TEST_F(Program, TwoArgumentsOrAnOptionShowTheUsageOnly) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.vq", "b.vq"}, std::vector<std::string>{"-x"}}) {
    const ChildResult r = Run(args);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("Usage"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[prompt]"), std::string::npos) << "no message box of the program";
    EXPECT_FALSE(Exists(data() + "/main_runtime.log")) << "nothing else ran";
  }
}

TEST_F(Program, ADataFolderThatCannotBeMadeStopsAtTheLog) {
  ASSERT_TRUE(WriteFileText(dir_.file("data/Zedadudazev Skeinmark"), "a file, not a folder"));
  const ChildResult r = Run({});
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("[prompt] Message: init log error"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("start-up done"), std::string::npos) << "no frame";
}

TEST_F(Program, AProjectArgumentIsMadeAbsoluteAndOpenedWithoutPrompts) {
  ASSERT_TRUE(WriteFileText(dir_.file("home/trip.vq"), "project"));
  // The child starts in the test's working folder: give a path relative to it.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  std::string relative;
  for (const char* p = cwd; *p; ++p) {
    if (*p == '/') relative += "../";
  }
  relative += dir_.file("home/trip.vq").substr(1);
  const ChildResult r = RunUntilLogged({relative}, "Opening " + dir_.file("home/trip.vq") +
                                                       " failed: Failed to load document file!");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("[prompt] Tavelle Velquin: Failed to load document file!"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("not available in this build"), std::string::npos) << r.err;
}

// A project saved by the program opens in the background: no prompt, and the log says so.
TEST_F(Program, ASavedProjectOpensWithoutAPrompt) {
  const std::string project = dir_.file("home/empty.vq");
  std::string error;
  ASSERT_TRUE(velquin::SaveStitchProject(StitchProjectData(), project, "Velquin", "10.03", "5436",
                                         {}, error))
      << error;
  const ChildResult r = RunUntilLogged({project}, "Opened the project " + project);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("[prompt]"), std::string::npos) << r.err;
}

TEST_F(Program, ADamagedSettingsFileIsKeptAndTheStartGoesOn) {
  std::system(("mkdir -p '" + data() + "'").c_str());
  ASSERT_TRUE(WriteFileText(data() + "/sk7Config.xml", "<VelquinConfig Language="));
  const ChildResult r = Run({});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFileText(data() + "/sk7Config.xml.damaged"), "<VelquinConfig Language=");
  EXPECT_NE(Log().find("[Error]"), std::string::npos) << Log();
  EXPECT_NE(Log().find("is kept as " + data() + "/sk7Config.xml.damaged"), std::string::npos);
}

TEST_F(Program, TheSystemLanguageIsTakenWhenTheSettingSaysSo) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8", "en_US.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  std::system(("mkdir -p '" + data() + "'").c_str());
  ASSERT_TRUE(WriteFileText(data() + "/sk7Config.xml",
                            "<VelquinConfig Language=\"NOSPECIFIED\"/>"));
  Env env{{"LANG", "fr_FR.UTF-8"}};
  if (!locales.locpath.empty()) env["LOCPATH"] = locales.locpath;
  const ChildResult r = Run({}, env);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(ReadFileText(data() + "/sk7Config.xml").find("Language=\"French (France)\""),
            std::string::npos)
      << ReadFileText(data() + "/sk7Config.xml");
}

// One instance runs for a while; later starts meet it: one without a project ends with the
// message and leaves the first and its logs alone, one with a project hands it over and ends
// quietly. The first one's exit removes its own run folder with the swap files in it, nothing
// else.
TEST_F(Program, ASecondStartHandsItsProjectOverOrLeavesTheRunningOneAlone) {
  Env env = Environment();
  env["VELQUIN_QUIT_AFTER_START"] = "6000";
  ChildProcess first({kProgram}, env);
  ASSERT_TRUE(first.Start());
  const std::string temp = data() + "/temp";
  std::string run;
  for (int i = 0; i < 2000 && run.empty() && first.Running(); ++i) {
    if (Log().find("start-up done") != std::string::npos) {
      for (const std::string& e : Entries(temp)) run = temp + "/" + e;
    }
    if (run.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(run.empty()) << "the first instance did not start";
  ASSERT_TRUE(WriteFileText(run + "/.graph_tmp00Ab12Cd", "swap"));
  ASSERT_TRUE(WriteFileText(temp + "/notes.txt", "the user's own file"));
  const std::string log_before = Log();

  const ChildResult alone = Run({});
  EXPECT_NE(alone.code, 0);
  EXPECT_NE(alone.err.find(
                "[prompt] Tavelle Velquin: You have already run this application on your computer."),
            std::string::npos)
      << alone.err;
  EXPECT_EQ(Log(), log_before) << "its log is left alone";

  const std::string project = dir_.file("home/trip.vq");
  ASSERT_TRUE(WriteFileText(project, "project"));
  const ChildResult handing = Run({project});
  EXPECT_EQ(handing.code, 0) << handing.err;
  EXPECT_EQ(handing.err.find("[prompt]"), std::string::npos) << "a quiet end: " << handing.err;
  EXPECT_EQ(handing.err.find("start-up step 11"), std::string::npos) << "no further steps";
  EXPECT_TRUE(WaitForLog("hand-over: " + project));
  EXPECT_TRUE(WaitForLog("Opening " + project + " failed: Failed to load document file!"))
      << "the first instance opens it";
  EXPECT_EQ(Log().substr(0, log_before.size()), log_before);

  const ChildResult r = first.Wait(30000);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(Exists(run));
  EXPECT_EQ(ReadFileText(temp + "/notes.txt"), "the user's own file");
  EXPECT_FALSE(Exists(Socket())) << "the server's socket goes with it";
}

// While the first instance shows a modal dialog (here the library's own message box, as the
// real prompts show it), a hand-over is refused.
TEST_F(Program, AHandOverIsRefusedWhileTheFirstShowsAModalDialog) {
  const std::string first_project = dir_.file("home/first.vq");
  ASSERT_TRUE(WriteFileText(first_project, "project"));
  Env env = Environment();
  env["VELQUIN_PROMPTS"] = std::nullopt;
  env["VELQUIN_QUIT_AFTER_START"] = std::nullopt;
  ChildProcess first({kProgram, first_project}, env);
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(WaitForLog("Opening " + first_project + " failed: Failed to load document file!"))
      << "its message box is about to show";
  const std::string project = dir_.file("home/trip.vq");
  ASSERT_TRUE(WriteFileText(project, "project"));
  const ChildResult second = Run({project});
  EXPECT_NE(second.code, 0);
  EXPECT_NE(second.err.find("MakeConnection failed!"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find(
                "[prompt] Tavelle Velquin: You have already run this application on your computer."),
            std::string::npos)
      << second.err;
  EXPECT_TRUE(WaitForLog("hand-over: refused while a modal dialog is shown"));
  EXPECT_EQ(Log().find("hand-over: " + project), std::string::npos);
  first.Wait(0);
}

// The running instance's server, spoken to directly: the topic in any case, other topics
// refused, and requests that are too long or no absolute path refused while the next good one
// still works.
TEST_F(Program, TheServerTakesItsTopicInAnyCaseAndOnlyAbsolutePathsWithinItsCap) {
  Env env = Environment();
  env["VELQUIN_QUIT_AFTER_START"] = std::nullopt;
  ChildProcess first({kProgram}, env);
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(WaitForLog("start-up done"));
  EXPECT_EQ(::access(Socket().c_str(), F_OK), 0);
  struct stat st {};
  ASSERT_EQ(::stat(Socket().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u) << "the user's own";

  wxClient client;
  auto send = [&](const std::string& topic, const std::string& bytes) {
    std::unique_ptr<wxConnectionBase> c(client.MakeConnection("localhost", Socket(), topic));
    if (!c) return false;
    c->Execute(bytes.data(), bytes.size(), wxIPC_UTF8TEXT);
    c->Disconnect();
    return true;
  };
  using namespace std::string_literals;
  EXPECT_FALSE(send("other", "/x.vq\0"s)) << "another topic";
  EXPECT_TRUE(WaitForLog("hand-over: refused the topic other"));
  EXPECT_TRUE(send("only-one", "relative/trip.vq\0"s));
  EXPECT_TRUE(WaitForLog("hand-over: refused a request that is no absolute path"));
  EXPECT_TRUE(send("only-one", "/" + std::string(5000, 'a') + ".vq\0"s)) << "connects, then refused";
  EXPECT_TRUE(WaitForLog("hand-over: a request was refused"));
  const std::string project = dir_.file("home/trip.vq");
  EXPECT_TRUE(send("ONLY-ONE", project + "\0"s));
  EXPECT_TRUE(WaitForLog("hand-over: " + project));
  EXPECT_TRUE(WaitForLog("Opening " + project + " failed: Failed to load document file!"));
  first.Wait(0);
}

// A killed instance leaves its socket file, but its lock went with it: the next start is the
// first again and opens its project itself.
TEST_F(Program, AKilledFirstInstanceDoesNotBlockTheNextStart) {
  Env env = Environment();
  env["VELQUIN_QUIT_AFTER_START"] = std::nullopt;
  {
    ChildProcess first({kProgram}, env);
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(WaitForLog("start-up done"));
    ::kill(first.pid(), SIGKILL);
    first.Wait(10000);
  }
  ASSERT_EQ(::access(Socket().c_str(), F_OK), 0) << "left behind";
  const std::string project = dir_.file("home/trip.vq");
  ASSERT_TRUE(WriteFileText(project, "project"));
  const ChildResult next =
      RunUntilLogged({project}, "Opening " + project + " failed: Failed to load document file!");
  EXPECT_EQ(next.code, 0) << next.err;
  EXPECT_EQ(next.err.find("MakeConnection failed!"), std::string::npos) << next.err;
  EXPECT_NE(next.err.find("[prompt] Tavelle Velquin: Failed to load document file!"),
            std::string::npos)
      << next.err;
}

// SIGTERM (log-out, shut-down) and SIGHUP (the terminal closed) close the frame: the shut-down
// steps run in their order and the run folder goes with its swap files.
TEST_F(Program, TerminationSignalsShutDownInTheNormalSteps) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
    Env env = Environment();
    env["VELQUIN_QUIT_AFTER_START"] = "120000";
    ChildProcess program({kProgram}, env);
    ASSERT_TRUE(program.Start());
    const std::string run = WaitForRunFolder(program, data(), data() + "/temp");
    ASSERT_FALSE(run.empty()) << "the program did not start";
    ASSERT_TRUE(WriteFileText(run + "/.graph_tmp00Ab12Cd", "swap"));
    ASSERT_EQ(::kill(program.pid(), signal), 0);
    const ChildResult r = program.Wait(60000);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Ascending(Positions(
        Log(), {"start-up done", "signal " + std::to_string(signal) + ": closing the main frame",
                "shut-down step 1 (documents)", "shut-down step 5 (settings)"})))
        << Log();
    EXPECT_NE(r.err.find("shut-down step 8 (temporary folder)"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(run)) << "the run folder stayed";
  }
}

// A termination signal while modal dialogs are open: each is cancelled, innermost first, its
// caller goes on, and only then does the frame close through the normal shut-down.
TEST_F(Program, ATerminationSignalCancelsTheOpenDialogsFirst) {
  struct Case {
    const char* dialog;
    const char* shown;                // the last dialog opened
    std::vector<std::string> ended;   // what the child logs as they return, in order
  };
  const std::string cancel = std::to_string(wxCANCEL);
  const Case cases[] = {
      {"lens", "showing lens dialog", {"lens dialog ended: cancelled"}},
      {"message", "showing message box", {"message box ended: " + cancel}},
      {"nested", "showing message box",
       {"message box ended: " + cancel, "outer dialog ended: " + std::to_string(wxID_CANCEL)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    Env env = Environment();
    env["VELQUIN_QUIT_AFTER_START"] = std::nullopt;
    env["VELQUIN_APPDIR"] = VQ_APP_DIR;
    env["VQ_TEST_DIALOG"] = c.dialog;
    ChildProcess program({VQ_MODAL_CHILD}, env);
    ASSERT_TRUE(program.Start());
    for (int i = 0; i < 6000 && program.Running(); ++i) {
      if (Log().find(c.shown) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(Log().find(c.shown), std::string::npos) << Log();
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    const ChildResult r = program.Wait(60000);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> order = {c.shown, "signal 15: closing the main frame"};
    order.insert(order.end(), c.ended.begin(), c.ended.end());
    order.push_back("shut-down step 1 (documents)");
    order.push_back("shut-down step 5 (settings)");
    EXPECT_TRUE(Ascending(Positions(Log(), order))) << Log();
    EXPECT_NE(r.err.find("shut-down step 8 (temporary folder)"), std::string::npos) << r.err;
    std::system(("rm -rf '" + data() + "'").c_str());
  }
}

// Two users' programs share one temporary folder. One is killed: the next start removes its run
// folder with the swap file in it, and leaves alone the run folder of the other, live program,
// a folder without an owner file and the user's own file.
TEST_F(Program, ARunFolderOfAKilledRunGoesAtTheNextStart) {
  const std::string temp = dir_.file("shared-temp");
  ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
  const std::string other_xdg = dir_.file("other-data");
  const std::string other_run = dir_.file("other-run");
  ASSERT_EQ(::mkdir(other_run.c_str(), 0700), 0);
  for (const std::string& d : {data(), DataOf(other_xdg)}) {
    std::system(("mkdir -p '" + d + "'").c_str());
    ASSERT_TRUE(WriteFileText(d + "/sk7Config.xml",
                              "<VelquinConfig TempPath=\"" + temp + "\"/>"));
  }
  Env other = Environment();
  other["XDG_DATA_HOME"] = other_xdg;
  other["XDG_RUNTIME_DIR"] = other_run;
  other["VELQUIN_QUIT_AFTER_START"] = "120000";
  ChildProcess live({kProgram}, other);
  ASSERT_TRUE(live.Start());
  const std::string live_folder = WaitForRunFolder(live, DataOf(other_xdg), temp);
  ASSERT_FALSE(live_folder.empty()) << "the live program did not start";

  Env env = Environment();
  env["VELQUIN_QUIT_AFTER_START"] = "120000";
  ChildProcess killed({kProgram}, env);
  ASSERT_TRUE(killed.Start());
  const std::string killed_folder = WaitForRunFolder(killed, data(), temp, {live_folder});
  ASSERT_FALSE(killed_folder.empty()) << "the second program did not start";
  ASSERT_TRUE(WriteFileText(killed_folder + "/.graph_tmp00Ab12Cd", std::string(1 << 20, 's')));
  ASSERT_EQ(::kill(killed.pid(), SIGKILL), 0);
  ASSERT_EQ(killed.Wait(30000).code, 128 + SIGKILL);
  ASSERT_TRUE(Exists(killed_folder + "/.graph_tmp00Ab12Cd")) << "a killed run cleans nothing";

  const std::string unowned = temp + "/velquin-Ab12Cd";
  ASSERT_EQ(::mkdir(unowned.c_str(), 0700), 0);
  ASSERT_TRUE(WriteFileText(temp + "/notes.txt", "the user's own file"));

  const ChildResult next = Run({});
  EXPECT_EQ(next.code, 0) << next.err;
  EXPECT_FALSE(Exists(killed_folder)) << "the killed run's folder stayed";
  EXPECT_NE(Log().find("Removed 1 run folders of earlier runs"), std::string::npos) << Log();
  EXPECT_TRUE(Exists(live_folder)) << "a live program's run folder was removed";
  EXPECT_TRUE(Exists(unowned)) << "a folder without owner file is not the program's to judge";
  EXPECT_EQ(ReadFileText(temp + "/notes.txt"), "the user's own file");

  ASSERT_EQ(::kill(live.pid(), SIGTERM), 0);
  EXPECT_EQ(live.Wait(60000).code, 0);
  EXPECT_FALSE(Exists(live_folder)) << "the live program removes its own at its end";
}

}  // namespace
