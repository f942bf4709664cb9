// The status lines' figures read off a test's screen.
#include "tests/e2e/status_figures.h"

#include <gtest/gtest.h>

#include <cctype>

namespace bourse::e2e {

using platform::ScreenModel;

int MinutesLeft(const ScreenModel& s) {
  // Offsets count from 0 and columns from 1, so 69 is column 70.
  const std::string field = s.RowBytes(25).substr(69, 4);
  size_t at = field.find_first_not_of(' ');
  if (at == std::string::npos) return -1;
  int n = 0;
  for (; at < field.size(); ++at) {
    // A blank after a digit also gives -1, so the figure must sit flush right: "  60" reads as 60,
    // "60  " as -1.
    if (!std::isdigit(static_cast<unsigned char>(field[at]))) return -1;
    n = n * 10 + (field[at] - '0');
  }
  return n;
}

int ClockMinute(const ScreenModel& s) {
  const std::string hm = s.RowBytes(25).substr(74, 5);
  // "14:05" gives 845. std::stoi throws where it finds no digits, so the clock must already be
  // drawn.
  return std::stoi(hm.substr(0, 2)) * 60 + std::stoi(hm.substr(3, 2));
}

bool ScreenHolds(const ScreenModel& s, const std::string& text) {
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    if (s.RowBytes(row).find(text) != std::string::npos) return true;
  }
  return false;
}

bool RowsBlank(const ScreenModel& s, int from, int to) {
  for (int row = from; row <= to; ++row) {
    if (s.RowBytes(row) != std::string(ScreenModel::kCols, ' ')) return false;
  }
  return true;
}

int AddTenMinutes(SysopTerminal& t) {
  const int before = MinutesLeft(t.screen());
  const int beforeClock = ClockMinute(t.screen());
  EXPECT_GT(before, 0) << t.Dump();
  EXPECT_TRUE(t.Send(kUp + kUp));
  const bool grown = t.WaitFor([&](const ScreenModel& s) {
    // From 60 minutes, a clock that moved on by one makes 69 the awaited figure. While the cursor
    // is hidden the row is not parsed.
    return s.CursorVisible() && MinutesLeft(s) == before + 10 - (ClockMinute(s) - beforeClock);
  });
  EXPECT_TRUE(grown) << "from " << before << " minutes\n" << t.Dump();
  return MinutesLeft(t.screen());
}

}  // namespace bourse::e2e
