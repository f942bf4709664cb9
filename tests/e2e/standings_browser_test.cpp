// The standings page in a real browser: a play of the real program ends and
// writes bourse.html over a top ten with hostile names; headless Chromium
// then shows it at a phone's width and a desktop's, in the light and the dark
// colour scheme, and the test reads what a person sees from the browser's
// own DOM and layout. The page is framed at the width wanted (Chromium's
// headless window is never narrower than 500 pixels) and a copy of it gets a
// script of the test's own that measures it and posts what it found to the
// frame's parent, whose DOM Chromium prints. Without Chromium (the
// `chromium` package, or BOURSE_CHROMIUM naming the program) the test says
// so and is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/pty_door.h"
#include "tests/e2e/short_play.h"

namespace {

using namespace bourse::e2e;
using namespace std::chrono_literals;

bool IsProgram(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A browser that answers `--version`: Ubuntu's chromium package puts a
// stand-in under the name that only asks for a snap and ends with 1.
bool BrowserRuns(const fs::path& program) {
  std::string command = "exec '";
  command += program.string();
  command += "' --version >/dev/null 2>&1 </dev/null";
  return std::system(command.c_str()) == 0;
}

// BOURSE_CHROMIUM, or chromium (or chromium-browser) on PATH, when it runs;
// "" for none.
std::string FindChromium() {
  if (const char* set = std::getenv("BOURSE_CHROMIUM"); set != nullptr && *set != '\0') {
    return IsProgram(set) && BrowserRuns(set) ? set : "";
  }
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      const fs::path program = fs::path(dir) / name;
      if (!dir.empty() && IsProgram(program) && BrowserRuns(program)) return program.string();
    }
  }
  return "";
}

// Runs the browser to its end, its output into `out`; kills its whole group
// when it is not done within `limit`. The exit code, or -1 on a time-out.
int RunBrowser(std::vector<std::string> argv, const fs::path& out,
               std::chrono::seconds limit = 90s) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_RDWR);
    if (o < 0 || null < 0) _exit(126);
    dup2(null, 0);
    dup2(o, 1);
    dup2(null, 2);
    execv(args[0], args.data());
    _exit(127);
  }
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() > end) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(50ms);
  }
}

// The test's probe, added to a copy of the page: what a person sees (the
// title, the text of the page as drawn, the rows of the list) and how it is
// laid out (the chart's box, whether the page is wider than its window, the
// background colour), one "key=value" line each, posted to the frame's parent.
const char* kProbe = R"(<script>
addEventListener("load", function () {
  var out = [];
  var chart = document.querySelector("section#week svg");
  var box = chart ? chart.getBoundingClientRect() : null;
  out.push("title=" + document.title);
  out.push("rows=" + document.querySelectorAll("section#week tbody tr").length);
  out.push("names=" + Array.from(document.querySelectorAll("tbody td.name"), function (td) {
    return td.innerText; }).join("\u0001"));
  out.push("chart=" + (box ? Math.round(box.width) + "x" + Math.round(box.height) : "none"));
  out.push("chartbars=" + (chart ? chart.querySelectorAll("rect").length : 0));
  out.push("width=" + document.documentElement.clientWidth);
  out.push("scrollwidth=" + document.documentElement.scrollWidth);
  out.push("background=" + getComputedStyle(document.body).backgroundColor);
  out.push("elements=" + document.querySelectorAll("script,img,iframe,object,embed").length);
  out.push("text=" + document.body.innerText.replace(/\n+/g, "\u0002"));
  parent.postMessage(out.join("\n"), "*");
});
</script>
)";

const char* kFrame = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body style="margin:0">
<iframe src="probed.html" style="border:0;width:WIDTHpx;height:900px"></iframe>
<pre id="probe"></pre>
<script>addEventListener("message", function (e) {
  document.getElementById("probe").textContent = e.data; });</script>
</body></html>
)";

std::string Unescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, c] : entities) {
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, std::string(entity).size(), c);
    }
  }
  return text;
}

// What the probe found, by key; empty when Chromium printed no probe.
std::map<std::string, std::string> Seen(const std::string& dom) {
  std::map<std::string, std::string> seen;
  const size_t from = dom.find("<pre id=\"probe\">");
  const size_t to = dom.find("</pre>", from);
  if (from == std::string::npos || to == std::string::npos) return seen;
  std::stringstream lines(Unescaped(dom.substr(from + 16, to - from - 16)));
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) seen[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return seen;
}

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, by);) parts.push_back(part);
  return parts;
}

// The page as the browser shows it in a frame `width` pixels wide.
std::map<std::string, std::string> ShowInChromium(const std::string& chromium, const fs::path& page,
                                                  int width, bool dark) {
  GameDir scratch(GameDir::Contents::Nothing);
  WriteFile(scratch.path() / "probed.html", ReadFile(page) + kProbe);
  std::string frame = kFrame;
  frame.replace(frame.find("WIDTH"), 5, std::to_string(width));
  WriteFile(scratch.path() / "frame.html", frame);
  fs::create_directory(scratch.path() / "profile");  // a new, empty profile every time
  std::vector<std::string> argv = {chromium,
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + (scratch.path() / "profile").string(),
                                   "--window-size=" + std::to_string(width + 40) + ",1000",
                                   "--virtual-time-budget=5000"};
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (geteuid() == 0) argv.push_back("--no-sandbox");
  if (dark) argv.push_back("--force-dark-mode");
  argv.push_back("--dump-dom");
  argv.push_back("file://" + (scratch.path() / "frame.html").string());
  const fs::path out = scratch.path() / "dom.html";
  EXPECT_EQ(RunBrowser(argv, out), 0) << "chromium did not finish";
  return Seen(ReadFile(out));
}

// A week's list as a board may have it after some plays: names with every
// character HTML gives a meaning, and empty places.
std::string HostileList() {
  return CrLfText({"BOURSE.BLT", "90000,<script>alert(1)</script>", "80000,Tom & Jerry",
                   "70000,Say \"hi\" O'Brien", "60000,<img src=x onerror=alert(2)>", "0,NO NAME",
                   "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME"});
}

TEST(StandingsInABrowser, APersonSeesTheBoardTheTopTenAndTheChartAtAPhonesWidthAndADesktops) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) {
    GTEST_SKIP() << "no Chromium that runs to show the standings page in (apt-get install "
                    "chromium, or set BOURSE_CHROMIUM to the program)";
  }
  GameDir dir;
  dir.UseDoorSys("COM1:");
  WriteFile(dir.path() / "BOURSE.BUL", HostileList());
  WriteFile(dir.path() / "standings.cfg", "connect = telnet://bbs.example.org:2323\n");
  RemoteCaller john(dir, {"BOURSE_CALLER=stdio"});
  ASSERT_EQ(PlayShort(john, {}), 0) << john.received();
  const fs::path page = dir.path() / "bourse.html";
  ASSERT_TRUE(fs::exists(page));

  const std::vector<std::string> names = {"<script>alert(1)</script>", "Tom & Jerry",
                                          "Say \"hi\" O'Brien", "<img src=x onerror=alert(2)>",
                                          "John Smith"};
  std::map<bool, std::string> backgrounds;
  for (const int width : {360, 1280}) {
    for (const bool dark : {false, true}) {
      const std::string where = std::to_string(width) + (dark ? " dark" : " light");
      const std::map<std::string, std::string> seen = ShowInChromium(chromium, page, width, dark);
      ASSERT_FALSE(seen.empty()) << where << ": the browser showed no page";
      EXPECT_EQ(seen.at("title"), "Bourselot! Top Ten Scores at Test BBS") << where;
      EXPECT_EQ(seen.at("rows"), "5") << where;  // four of the list and the caller; no empty place
      EXPECT_EQ(Split(seen.at("names"), '\x01'), names) << where;
      EXPECT_EQ(seen.at("elements"), "1") << where << ": only the probe's own script";
      const std::string text = seen.at("text");
      EXPECT_EQ(text.find("NO NAME"), std::string::npos) << where << ": " << text;
      EXPECT_NE(text.find("Call the board: telnet://bbs.example.org:2323"), std::string::npos)
          << where;
      EXPECT_NE(text.find("The week from Monday "), std::string::npos) << where;
      EXPECT_NE(text.find("Last week's best: nobody yet"), std::string::npos) << where;
      // The chart: a bar for each row, as wide as the room allows and no wider
      // than the window, its height in proportion.
      EXPECT_EQ(seen.at("chartbars"), "5") << where;
      const std::vector<std::string> size = Split(seen.at("chart"), 'x');
      ASSERT_EQ(size.size(), 2u) << where << ": " << seen.at("chart");
      const int chartWidth = std::stoi(size[0]), chartHeight = std::stoi(size[1]);
      const int windowWidth = std::stoi(seen.at("width"));
      EXPECT_GE(chartWidth, 280) << where;
      EXPECT_LE(chartWidth, windowWidth) << where;
      EXPECT_GE(chartHeight, 5 * 18) << where;
      EXPECT_LE(std::stoi(seen.at("scrollwidth")), windowWidth)
          << where << ": wider than the window";
      backgrounds[dark] = seen.at("background");
    }
  }
  EXPECT_NE(backgrounds[false], backgrounds[true]) << "the dark scheme looks like the light one";
}

}  // namespace
