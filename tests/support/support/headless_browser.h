#pragma once
// A real browser for pages the system writes (published HTML5 tours, the viewer's script
// tests): Chromium from the Debian package "chromium", run headless on a file from disk with a
// fresh profile, for a screenshot or the page's DOM after a virtual-time budget. The sandbox is
// turned off only when the process runs as root, where Chromium refuses to start with it.
//
// Every run fails, naming the package, when the browser is not installed: tests that need it
// fail rather than skip.
#include <string>
#include <vector>

namespace VQ::Test {

inline constexpr char kBrowserProgram[] = "/usr/bin/chromium";
inline constexpr char kBrowserPackage[] = "chromium";

struct BrowserOptions {
  int width = 800;                  // window, CSS pixels
  int height = 600;
  int virtualTimeBudgetMs = 2000;   // how long the page runs before its picture or DOM is taken
  std::vector<std::string> extraArgs;  // more flags, such as "--user-agent=..."
  int limitMs = 180000;             // the run is killed after this
};

struct BrowserRun {
  bool ok = false;
  std::string error;  // why the run failed
  std::string dom;    // the serialised DOM of a DumpDom run
  std::string png;    // the screenshot of a Screenshot run
  std::string log;    // the browser's standard error
};

// "" when the browser can run, else a message naming the package to install.
std::string BrowserMissing();

// The file:// address of an absolute path, each byte outside the unreserved set encoded.
std::string FileUrl(const std::string& path);

// The whole argument vector of one run: the program, the fixed flags, the window and budget,
// `output_flag` ("--dump-dom" or "--screenshot=PATH"), the extra flags, the address.
std::vector<std::string> BrowserArguments(const BrowserOptions& options,
                                          const std::string& profile_dir,
                                          const std::string& output_flag,
                                          const std::string& url);

// Runs the page (an absolute path or an address) and returns its DOM.
BrowserRun DumpDom(const std::string& page, const BrowserOptions& options = {});
// Runs the page and writes its screenshot to `png_path`.
BrowserRun Screenshot(const std::string& page, const std::string& png_path,
                      const BrowserOptions& options = {});

struct Rgb {
  int r = 0, g = 0, b = 0;
};
bool operator==(const Rgb& a, const Rgb& b);
// Every channel within `tolerance`.
bool Near(const Rgb& a, const Rgb& b, int tolerance);
std::string Text(const Rgb& c);  // "(r, g, b)"

// A PNG picture read back (through the GUI library's PNG handler).
class Picture {
 public:
  static Picture Load(const std::string& png_path);
  bool ok() const { return width_ > 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The pixel; (0, 0, 0) outside the picture.
  Rgb at(int x, int y) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<unsigned char> rgb_;
};

// The text between the start tag of the element with id `id` and its end tag in a dumped DOM
// (the element must not nest one of its own kind); "" when there is none.
std::string ElementText(const std::string& dom, const std::string& id);
// The value of attribute `name` on the element with id `id`, as serialised; "" when absent.
std::string ElementAttribute(const std::string& dom, const std::string& id,
                             const std::string& name);

}  // namespace VQ::Test
