// Fuzz target of the screen model's ANSI interpreter. The first two bytes set
// the scrolling window, the rest is written in chunks split at the byte 0xFF
// 0xFE (so sequences broken across writes are tried too). Whatever comes, the
// cursor stays on the screen and the window stays as it was set, and a
// second screen written the same bytes one at a time ends the same.
#include "platform/screen_model.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using bourse::fuzz::Check;
  using bourse::platform::ScreenModel;
  if (size < 2) return 0;
  ScreenModel screen, byByte;
  screen.SetWindow(data[0] % 27, data[1] % 27);
  byByte.SetWindow(data[0] % 27, data[1] % 27);
  const int top = screen.WindowTop(), bottom = screen.WindowBottom();
  std::string_view rest = bourse::fuzz::BytesOf(data + 2, size - 2);
  for (;;) {
    const size_t cut = rest.find("\xFF\xFE");
    screen.Write(rest.substr(0, cut));
    for (char c : rest.substr(0, cut)) byByte.Write(std::string_view(&c, 1));
    Check(screen.CursorRow() >= 1 && screen.CursorRow() <= ScreenModel::kRows,
          "cursor row on screen");
    Check(screen.CursorCol() >= 1 && screen.CursorCol() <= ScreenModel::kCols,
          "cursor column on screen");
    Check(screen.WindowTop() == top && screen.WindowBottom() == bottom, "the window stays");
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 2);
  }
  Check(screen.cells() == byByte.cells() && screen.CursorRow() == byByte.CursorRow() &&
            screen.CursorCol() == byByte.CursorCol() && screen.Attribute() == byByte.Attribute(),
        "whole writes end as writes of one byte do");
  for (int r = 1; r <= ScreenModel::kRows; ++r) {
    Check(screen.RowBytes(r).size() == ScreenModel::kCols, "rows are 80 cells");
  }
  screen.TakeBells();
  return 0;
}
