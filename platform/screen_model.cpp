// The screen model: 80 x 25 cells written as the PC console wrote them. The
// parser's runs of printable characters are written row by row; its events
// are applied by ScreenWriter through two tables, one for the control bytes
// and one for the CSI final bytes.
#include "platform/screen_model.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "platform/cp437.h"

namespace bourse::platform {

namespace {

constexpr uint8_t kDefaultAttr = 0x07;
// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) as PC colours.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int Param(const AnsiEvent& ev, int i, int missing) {
  if (i >= ev.paramCount || ev.params[i] < 0) return missing;
  return ev.params[i];
}
// A count parameter: missing or 0 means 1.
int Count(const AnsiEvent& ev, int i) {
  int n = Param(ev, i, 1);
  return n < 1 ? 1 : n;
}

}  // namespace

// Applies the parser's runs and events to a ScreenModel.
class ScreenWriter {
 public:
  explicit ScreenWriter(ScreenModel& m) : m_(m) {}

  void Event(const AnsiEvent& ev) {
    switch (ev.kind) {
      case AnsiEvent::Kind::Control:
        Control(ev.byte);
        break;
      case AnsiEvent::Kind::Csi:
        Csi(ev);
        break;
    }
  }

  // Characters from the cursor on, as many of them on a row as it holds: a
  // character in column 80 wraps to the next line at once, or, with line
  // wrap off, stays there and is written over by the next.
  void Print(std::string_view run) {
    constexpr int cols = ScreenModel::kCols;
    while (!run.empty()) {
      const int col = m_.cursorCol_;
      const size_t n = std::min(run.size(), static_cast<size_t>(cols - col + 1));
      Cell* cell = &CellAt(m_.cursorRow_, col);
      const uint8_t attr = m_.attr_;  // read once: a cell's bytes may alias it
      for (size_t i = 0; i < n; ++i) cell[i] = Cell{static_cast<uint8_t>(run[i]), attr};
      run.remove_prefix(n);
      if (col + static_cast<int>(n) <= cols) {
        m_.cursorCol_ = col + static_cast<int>(n);
      } else if (m_.autoWrap_) {
        m_.cursorCol_ = 1;
        LineFeed();
      } else {
        m_.cursorCol_ = cols;
        if (!run.empty())
          CellAt(m_.cursorRow_, cols) = Cell{static_cast<uint8_t>(run.back()), m_.attr_};
        run = {};
      }
    }
    Changed();
  }

 private:
  using ControlFn = void (ScreenWriter::*)();
  using CsiFn = void (ScreenWriter::*)(const AnsiEvent&);
  struct ControlEntry {
    uint8_t byte;
    ControlFn fn;
  };
  struct CsiEntry {
    uint8_t final;
    CsiFn fn;
  };
  static const ControlEntry kControls[];
  static const CsiEntry kCsis[];
  // The two tables by byte, for one look a byte: the control bytes (0 to
  // 31) and the final bytes of a sequence (64 to 126).
  static constexpr uint8_t kFirstFinal = 0x40;
  static const std::array<ControlFn, 32> kControlByByte;
  static const std::array<CsiFn, 64> kCsiByFinal;

  Cell& CellAt(int row, int col) { return m_.cells_[(row - 1) * ScreenModel::kCols + (col - 1)]; }
  void Changed() { ++m_.generation_; }

  void Control(uint8_t byte);
  void Csi(const AnsiEvent& ev);

  // Down one row; at the window's bottom row the window scrolls instead.
  void LineFeed() {
    if (m_.cursorRow_ == m_.windowBottom_) {
      ScrollWindowUp();
    } else if (m_.cursorRow_ < ScreenModel::kRows) {
      ++m_.cursorRow_;
    }
    Changed();
  }

  void ScrollWindowUp() {
    auto& c = m_.cells_;
    const int cols = ScreenModel::kCols;
    std::copy(c.begin() + m_.windowTop_ * cols, c.begin() + m_.windowBottom_ * cols,
              c.begin() + (m_.windowTop_ - 1) * cols);
    Fill(m_.windowBottom_, 1, m_.windowBottom_, cols);
  }

  // Blanks the cells from (r1, c1) to (r2, c2) in reading order.
  void Fill(int r1, int c1, int r2, int c2) {
    const int from = (r1 - 1) * ScreenModel::kCols + (c1 - 1);
    const int to = (r2 - 1) * ScreenModel::kCols + c2;
    std::fill(m_.cells_.begin() + from, m_.cells_.begin() + to, Cell{' ', m_.attr_});
  }

  void CarriageReturn() {
    m_.cursorCol_ = 1;
    Changed();
  }
  void Backspace() {
    if (m_.cursorCol_ > 1) --m_.cursorCol_;
    Changed();
  }
  void Bell() {
    if (m_.bells_ < INT_MAX) ++m_.bells_;
  }
  void FormFeed() {
    Fill(1, 1, ScreenModel::kRows, ScreenModel::kCols);
    m_.cursorRow_ = m_.cursorCol_ = 1;
    Changed();
  }
  void Tab() {
    m_.cursorCol_ = std::min(ScreenModel::kCols, ((m_.cursorCol_ - 1) / 8 + 1) * 8 + 1);
    Changed();
  }

  void Position(const AnsiEvent& ev) { m_.MoveCursor(Count(ev, 0), Count(ev, 1)); }
  void Up(const AnsiEvent& ev) { m_.MoveCursor(m_.cursorRow_ - Count(ev, 0), m_.cursorCol_); }
  void Down(const AnsiEvent& ev) { m_.MoveCursor(m_.cursorRow_ + Count(ev, 0), m_.cursorCol_); }
  void Right(const AnsiEvent& ev) { m_.MoveCursor(m_.cursorRow_, m_.cursorCol_ + Count(ev, 0)); }
  void Left(const AnsiEvent& ev) { m_.MoveCursor(m_.cursorRow_, m_.cursorCol_ - Count(ev, 0)); }

  void EraseDisplay(const AnsiEvent& ev) {
    const int rows = ScreenModel::kRows, cols = ScreenModel::kCols;
    switch (Param(ev, 0, 0)) {
      case 0:
        Fill(m_.cursorRow_, m_.cursorCol_, rows, cols);
        break;
      case 1:
        Fill(1, 1, m_.cursorRow_, m_.cursorCol_);
        break;
      case 2:  // the whole screen, and the cursor home
        Fill(1, 1, rows, cols);
        m_.cursorRow_ = m_.cursorCol_ = 1;
        break;
    }
  }

  void EraseLine(const AnsiEvent& ev) {
    const int row = m_.cursorRow_;
    switch (Param(ev, 0, 0)) {
      case 0:
        Fill(row, m_.cursorCol_, row, ScreenModel::kCols);
        break;
      case 1:
        Fill(row, 1, row, m_.cursorCol_);
        break;
      case 2:
        Fill(row, 1, row, ScreenModel::kCols);
        break;
    }
  }

  void Sgr(const AnsiEvent& ev) {
    const int n = ev.paramCount == 0 ? 1 : ev.paramCount;
    uint8_t a = m_.attr_;
    for (int i = 0; i < n; ++i) a = SgrOne(a, Param(ev, i, 0));
    m_.attr_ = a;
  }

  // The attribute after one SGR parameter.
  static uint8_t SgrOne(uint8_t a, int p) {
    if (p == 0) {
      a = kDefaultAttr;
    } else if (p == 1) {
      a |= 0x08;
    } else if (p == 5) {
      a |= 0x80;
    } else if (p == 7) {  // reverse: foreground and background colours swap
      a = static_cast<uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
    } else if (p == 8) {  // concealed: foreground as the background
      a = static_cast<uint8_t>((a & 0xF0) | ((a >> 4) & 0x07));
    } else if (p == 22) {
      a &= ~0x08;
    } else if (p == 25) {
      a &= ~0x80;
    } else if (p >= 30 && p <= 37) {
      a = static_cast<uint8_t>((a & 0xF8) | kAnsiToPc[p - 30]);
    } else if (p == 39) {
      a = static_cast<uint8_t>((a & 0xF8) | 0x07);
    } else if (p >= 40 && p <= 47) {
      a = static_cast<uint8_t>((a & 0x8F) | (kAnsiToPc[p - 40] << 4));
    } else if (p == 49) {
      a &= 0x8F;
    } else if (p >= 90 && p <= 97) {
      a = static_cast<uint8_t>((a & 0xF0) | 0x08 | kAnsiToPc[p - 90]);
    }
    return a;
  }

  void SaveCursor(const AnsiEvent&) {
    m_.savedRow_ = m_.cursorRow_;
    m_.savedCol_ = m_.cursorCol_;
  }
  void RestoreCursor(const AnsiEvent&) { m_.MoveCursor(m_.savedRow_, m_.savedCol_); }

  // ESC[?25h / ESC[?25l (cursor shown) and ESC[?7h / ESC[?7l (line wrap), also
  // without the question mark or with the '=' of the PC console.
  void ModeSet(const AnsiEvent& ev) { Mode(ev, true); }
  void ModeReset(const AnsiEvent& ev) { Mode(ev, false); }
  void Mode(const AnsiEvent& ev, bool on) {
    for (int i = 0; i < ev.paramCount; ++i) {
      if (ev.params[i] == 25) m_.cursorVisible_ = on;
      if (ev.params[i] == 7) m_.autoWrap_ = on;
    }
  }

  ScreenModel& m_;
};

constexpr ScreenWriter::ControlEntry ScreenWriter::kControls[] = {
    {7, &ScreenWriter::Bell},      {8, &ScreenWriter::Backspace},
    {9, &ScreenWriter::Tab},       {10, &ScreenWriter::LineFeed},
    {12, &ScreenWriter::FormFeed}, {13, &ScreenWriter::CarriageReturn},
};

constexpr ScreenWriter::CsiEntry ScreenWriter::kCsis[] = {
    {'H', &ScreenWriter::Position},
    {'f', &ScreenWriter::Position},
    {'A', &ScreenWriter::Up},
    {'B', &ScreenWriter::Down},
    {'C', &ScreenWriter::Right},
    {'D', &ScreenWriter::Left},
    {'J', &ScreenWriter::EraseDisplay},
    {'K', &ScreenWriter::EraseLine},
    {'m', &ScreenWriter::Sgr},
    {'s', &ScreenWriter::SaveCursor},
    {'u', &ScreenWriter::RestoreCursor},
    {'h', &ScreenWriter::ModeSet},
    {'l', &ScreenWriter::ModeReset},
};

constexpr std::array<ScreenWriter::ControlFn, 32> ScreenWriter::kControlByByte = [] {
  std::array<ControlFn, 32> t{};
  for (const auto& e : kControls) t[e.byte] = e.fn;
  return t;
}();

constexpr std::array<ScreenWriter::CsiFn, 64> ScreenWriter::kCsiByFinal = [] {
  std::array<CsiFn, 64> t{};
  for (const auto& e : kCsis) t[e.final - kFirstFinal] = e.fn;
  return t;
}();

// The controls the console acts on; NUL is ignored and every other control
// byte shows its PC glyph, as the PC's own console wrote it (the arrows 24 to 26).
void ScreenWriter::Control(uint8_t byte) {
  if (const ControlFn fn = kControlByByte[byte & 31]) {
    (this->*fn)();
  } else if (byte != 0) {
    const char glyph = static_cast<char>(byte);
    Print(std::string_view(&glyph, 1));
  }
}

void ScreenWriter::Csi(const AnsiEvent& ev) {
  if (ev.byte < kFirstFinal) return;
  if (const CsiFn fn = kCsiByFinal[(ev.byte - kFirstFinal) & 63]) {
    (this->*fn)(ev);
    Changed();
  }
}

ScreenModel::ScreenModel() {
  cells_.fill(Cell{});
}

void ScreenModel::Write(std::string_view bytes) {
  ScreenWriter writer(*this);
  parser_.Feed(bytes, writer);
}

namespace {
int ClampInt(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
}  // namespace

const Cell& ScreenModel::At(int row, int col) const {
  return cells_[(ClampInt(row, 1, kRows) - 1) * kCols + (ClampInt(col, 1, kCols) - 1)];
}

void ScreenModel::Put(int row, int col, Cell cell) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  cells_[(row - 1) * kCols + (col - 1)] = cell;
  ++generation_;
}

std::string ScreenModel::RowBytes(int row) const {
  std::string out(kCols, ' ');
  for (int c = 1; c <= kCols; ++c) out[c - 1] = static_cast<char>(At(row, c).ch);
  return out;
}

std::string ScreenModel::RowText(int row) const {
  std::string bytes = RowBytes(row);
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return Cp437StringToUtf8(bytes);
}

void ScreenModel::MoveCursor(int row, int col) {
  cursorRow_ = ClampInt(row, 1, kRows);
  cursorCol_ = ClampInt(col, 1, kCols);
  ++generation_;
}

void ScreenModel::SetCursorVisible(bool on) {
  cursorVisible_ = on;
  ++generation_;
}

void ScreenModel::SetWindow(int top, int bottom) {
  windowTop_ = ClampInt(top, 1, kRows);
  windowBottom_ = ClampInt(bottom, windowTop_, kRows);
  ++generation_;
}

void ScreenModel::Clear() {
  cells_.fill(Cell{' ', attr_});
  ++generation_;
}

void ScreenModel::ClearRow(int row) {
  if (row < 1 || row > kRows) return;
  for (int c = 1; c <= kCols; ++c) cells_[(row - 1) * kCols + (c - 1)] = Cell{' ', attr_};
  ++generation_;
}

void ScreenModel::Restore(const Cells& cells) {
  cells_ = cells;
  ++generation_;
}

int ScreenModel::TakeBells() {
  return std::exchange(bells_, 0);
}

}  // namespace bourse::platform
