// The local screen as 80 x 25 character cells (CP437 code and PC attribute),
// with the cursor, the scrolling window and cursor visibility. Bytes written
// to it are interpreted as the PC console interpreted them (ANSI sequences,
// CR, LF, BS, BEL, form feed) by the parser in ansi.h. As on the PC, a
// character written in column 80 moves the cursor to the next line at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ansi.h"

namespace bourse::platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;  // bits 0-3 foreground, 4-6 background, 7 blink
  bool operator==(const Cell&) const = default;
};

class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  using Cells = std::array<Cell, kRows * kCols>;

  ScreenModel();

  // Interprets bytes as the console would.
  void Write(std::string_view bytes);

  // Positions are 1-based.
  const Cell& At(int row, int col) const;
  void Put(int row, int col, Cell cell);  // direct cell write (big letters, status lines)
  // The 80 characters of a row, as CP437 bytes.
  std::string RowBytes(int row) const;
  // The row with trailing blanks removed, CP437 bytes above 127 shown as UTF-8.
  std::string RowText(int row) const;

  int CursorRow() const { return cursorRow_; }
  int CursorCol() const { return cursorCol_; }
  void MoveCursor(int row, int col);  // clamped to the screen
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool on);

  // The scrolling window: line feeds past its bottom row scroll rows top..bottom.
  void SetWindow(int top, int bottom);
  int WindowTop() const { return windowTop_; }
  int WindowBottom() const { return windowBottom_; }

  // The attribute new characters are written in.
  uint8_t Attribute() const { return attr_; }
  void SetAttribute(uint8_t attr) { attr_ = attr; }

  // Clears the whole screen (or a window-independent row) in the current attribute.
  void Clear();
  void ClearRow(int row);

  const Cells& cells() const { return cells_; }
  void Restore(const Cells& cells);

  // Counts every change, so a renderer knows when to look; bells are counted
  // separately because they leave no mark on the cells.
  uint64_t Generation() const { return generation_; }
  int TakeBells();

 private:
  friend class ScreenWriter;
  Cells cells_;
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  int savedRow_ = 1;
  int savedCol_ = 1;
  bool cursorVisible_ = true;
  bool autoWrap_ = true;  // ESC[?7l turns it off: a character in column 80 leaves the cursor there
  int windowTop_ = 1;
  int windowBottom_ = kRows;
  uint8_t attr_ = 0x07;
  uint64_t generation_ = 0;
  int bells_ = 0;
  AnsiParser parser_;
};

}  // namespace bourse::platform
