// ShowTopTen: the question, the list file's bulletin name, the fourteen lines.
#include "door/top_ten_viewer.h"

#include <array>
#include <vector>

#include "door/display.h"
#include "door/input.h"
#include "door/screen_files.h"
#include "platform/line_reader.h"
#include "platform/text.h"

namespace bourse::door {
namespace {

// An optional question comes first, then the callback supplies the bulletin's name, and its first
// fourteen lines are shown, each coloured by its position. No name leads to an apology, too short
// a file to an exception.
constexpr int kBulletinLines = 14;

int LineColour(int line) {
  constexpr std::array<int, 4> kFirst = {15, 10, 14, 12};
  if (line <= 4) return kFirst[static_cast<size_t>(line - 1)];
  return line == kBulletinLines ? 14 : 11;
}

}  // namespace

void ShowTopTen(Visit& v, std::string_view ask, const ListedBulletin& listed) {
  ClrScr(v, 0);
  if (platform::Capitals(ask) == "Y") {
    Display(v, std::string(16, ' ') + "Would you like to see the Top Ten List? [Y/n] > ",
            {.fg = 14, .bg = 0, .row = 11, .col = 1});
    const Answer see = InputLine(
        v, {.maxLen = 1, .timeout = 0, .fg = 10, .bg = 0, .autoReturn = true, .echo = true});
    // Only N declines; any other answer, an empty one too, goes on.
    if (platform::Capitals(see.text) == "N") return;
  }
  const std::optional<std::string> bulletinName = listed();
  if (!bulletinName) {
    NewLines(v, 2);
    Display(v, "Sorry, couldn't find the Top Ten List!",
            {.fg = 12, .bg = 0, .beep = true, .newLine = true, .centre = true});
    PressEnter(v);
    return;
  }
  ClrScr(v, 0);
  std::vector<std::string> lines = platform::ReadLines(*bulletinName);
  if (lines.size() < kBulletinLines) {
    throw platform::Failure(platform::kInputPastEnd, *bulletinName + " holds fewer than 14 lines");
  }
  for (int i = 1; i <= kBulletinLines; ++i) {
    Display(v, lines[static_cast<size_t>(i - 1)], {.fg = LineColour(i), .bg = 0, .newLine = true});
  }
  PressEnter(v);
}

}  // namespace bourse::door
