/*
 * Runs headless Chromium on a page for its DOM dump or a screenshot, and offers helpers that read
 * element text, attributes and pixels from the result. DumpDom and Screenshot both go through Run,
 * which gives the browser a new profile for each call, and then check that the wanted output is
 * really there. Browser failures are told through the ok and error fields of BrowserRun; the
 * readers answer a missing element or pixel with an empty or default value.
 */
#include "support/headless_browser.h"

#include <unistd.h>
#include <wx/image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace VQ::Test {

namespace {

// Written as plain ranges so that the answer does not depend on the locale, as isalnum would.
bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

// The prefix "http" covers https too; whatever has neither prefix is taken as a file path.
std::string Address(const std::string& page) {
  return page.rfind("file://", 0) == 0 || page.rfind("http", 0) == 0 ? page : FileUrl(page);
}

BrowserRun Run(const std::string& page, const std::string& output_flag,
               const BrowserOptions& options) {
  BrowserRun run;
  run.error = BrowserMissing();
  if (!run.error.empty()) return run;
  // Has to outlive RunChild, since the browser's profile and HOME both lie in it.
  TempDir profile;
  const std::vector<std::string> argv =
      BrowserArguments(options, profile.path(), output_flag, Address(page));
  // The browser looks for its settings and caches below HOME: keep them in the fresh profile.
  const ChildResult r = RunChild(argv, {{"HOME", profile.path()}}, options.limitMs);
  // Both streams are kept on failure too, so a test can show what the browser said.
  run.log = r.err;
  run.dom = r.out;
  if (r.timed_out) {
    run.error = "the browser did not finish within " + std::to_string(options.limitMs) + " ms";
  } else if (!r.exited || r.code != 0) {
    // A child that did not exit normally ends up here as well, whatever its code is.
    run.error = "the browser ended with status " + std::to_string(r.code);
  } else {
    run.ok = true;
  }
  if (!run.ok) run.error += "; its messages:\n" + r.err;
  return run;
}

// Searches the text and does not parse it: from the first matching id back to the nearest opening
// bracket, then on to the next closing one, whose position is returned. For a dump that begins
// with a p tag whose only attribute is id="a", the start is 0 and the result 9. Without a match
// the result is npos.
std::size_t StartTagEnd(const std::string& dom, const std::string& id, std::size_t* tag_start) {
  const std::string key = "id=\"" + id + "\"";
  const std::size_t at = dom.find(key);
  if (at == std::string::npos) return std::string::npos;
  const std::size_t open = dom.rfind('<', at);
  if (open == std::string::npos) return std::string::npos;
  if (tag_start) *tag_start = open;
  return dom.find('>', at);
}

}  // namespace

std::string BrowserMissing() {
  if (::access(kBrowserProgram, X_OK) == 0) return {};
  return std::string(kBrowserProgram) + " is missing: install the Debian package \"" +
         kBrowserPackage + "\" (tools/install-deps.sh lists it)";
}

std::string FileUrl(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // The bytes are taken as unsigned, or those above 127 could give a negative index into kHex. A
  // space, 0x20, becomes %20, and a UTF-8 character is escaped byte by byte.
  for (unsigned char c : path) {
    if (IsUnreserved(c) || c == '/') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::vector<std::string> BrowserArguments(const BrowserOptions& options,
                                          const std::string& profile_dir,
                                          const std::string& output_flag,
                                          const std::string& url) {
  std::vector<std::string> argv = {kBrowserProgram,
                                   "--headless",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--disable-quic",
                                   "--user-data-dir=" + profile_dir,
                                   "--window-size=" + std::to_string(options.width) + "," +
                                       std::to_string(options.height),
                                   "--virtual-time-budget=" +
                                       std::to_string(options.virtualTimeBudgetMs)};
  // Chromium will not start as root with its sandbox; only then is it turned off.
  if (::geteuid() == 0) argv.push_back("--no-sandbox");
  // The caller's extra arguments follow the fixed flags, and the address comes last.
  argv.push_back(output_flag);
  argv.insert(argv.end(), options.extraArgs.begin(), options.extraArgs.end());
  argv.push_back(url);
  return argv;
}

BrowserRun DumpDom(const std::string& page, const BrowserOptions& options) {
  BrowserRun run = Run(page, "--dump-dom", options);
  // An exit status of 0 is not enough; a run that printed nothing counts as failed.
  if (run.ok && run.dom.empty()) {
    run.ok = false;
    run.error = "the browser wrote no DOM; its messages:\n" + run.log;
  }
  return run;
}

BrowserRun Screenshot(const std::string& page, const std::string& png_path,
                      const BrowserOptions& options) {
  // A picture left by an earlier run would otherwise pass the check below as the new one.
  std::remove(png_path.c_str());
  BrowserRun run = Run(page, "--screenshot=" + png_path, options);
  run.dom.clear();
  if (run.ok && ::access(png_path.c_str(), R_OK) != 0) {
    run.ok = false;
    run.error = "the browser wrote no screenshot to " + png_path + "; its messages:\n" + run.log;
  }
  // Set only on success, so a filled path means that the file is there and readable.
  if (run.ok) run.png = png_path;
  return run;
}

bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The limit holds for each channel by itself and is inclusive: 10 and 13 are near at a tolerance
// of 3.
bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

std::string Text(const Rgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
         ")";
}

Picture Picture::Load(const std::string& png_path) {
  Picture p;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxImage image;
  if (!image.LoadFile(wxString::FromUTF8(png_path.c_str()), wxBITMAP_TYPE_PNG)) return p;
  p.width_ = image.GetWidth();
  p.height_ = image.GetHeight();
  const unsigned char* data = image.GetData();
  // Three bytes per pixel, row by row from the top, without alpha. The cast makes the product a
  // size_t, so a large picture does not overflow int.
  p.rgb_.assign(data, data + static_cast<std::size_t>(p.width_) * p.height_ * 3);
  return p;
}

Rgb Picture::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  // In a picture 10 wide, pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
  return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

// Returns the raw markup up to the first closing tag of the same name, with entities left as they
// are. Use it for elements that hold no element of their own kind, as an inner closing tag would
// end the text.
std::string ElementText(const std::string& dom, const std::string& id) {
  std::size_t open = 0;
  const std::size_t end = StartTagEnd(dom, id, &open);
  if (end == std::string::npos) return {};
  std::size_t name_end = open + 1;
  while (name_end < dom.size() && dom[name_end] != ' ' && dom[name_end] != '>') ++name_end;
  const std::string close = "</" + dom.substr(open + 1, name_end - open - 1) + ">";
  const std::size_t stop = dom.find(close, end);
  if (stop == std::string::npos) return {};
  return dom.substr(end + 1, stop - end - 1);
}

std::string ElementAttribute(const std::string& dom, const std::string& id,
                             const std::string& name) {
  std::size_t open = 0;
  const std::size_t end = StartTagEnd(dom, id, &open);
  if (end == std::string::npos) return {};
  const std::string tag = dom.substr(open, end - open);
  // The leading space makes the whole name match, so asking for src does not find data-src. A
  // missing attribute and an empty one both give an empty string.
  const std::string key = " " + name + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string::npos) return {};
  const std::size_t from = at + key.size();
  return tag.substr(from, tag.find('"', from) - from);
}

}  // namespace VQ::Test
