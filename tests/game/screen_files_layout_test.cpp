// The installed screen files: each renders as an ordinary one-page screen,
// leaves blank the places where the game draws its values (on the background
// the game draws them on), and carries the headings and labels of those values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_model.h"

namespace bourse::platform {
namespace {

constexpr uint8_t kBlack = 0;
constexpr uint8_t kBlue = 1;

// Cells fromCol..toCol of row must be blanks; the ones the file may draw on
// (up to column 79) must have background bg.
struct FreeSpan {
  int row;
  int fromCol;
  int toCol;
  uint8_t bg = kBlack;
};

// A column heading that starts at the column of the values under it.
struct Heading {
  int row;
  int col;
  std::string_view text;
};

// A label that ends before the column where the game writes its value.
struct Label {
  int row;
  int valueCol;
  std::string_view text;
};

struct ScreenFile {
  std::string_view name;
  std::vector<FreeSpan> free;
  std::vector<Heading> headings;
  std::vector<Label> labels;
};

// Names the case in test output.
void PrintTo(const ScreenFile& file, std::ostream* out) {
  *out << file.name;
}

std::vector<FreeSpan> Rows(int first, int last, int fromCol, int toCol = 80, uint8_t bg = kBlack) {
  std::vector<FreeSpan> spans;
  for (int row = first; row <= last; ++row) spans.push_back({row, fromCol, toCol, bg});
  return spans;
}

std::vector<FreeSpan> Join(std::initializer_list<std::vector<FreeSpan>> parts) {
  std::vector<FreeSpan> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const std::vector<ScreenFile>& Files() {
  static const std::vector<ScreenFile> files = {
      {"bx001.dat",
       Join({Rows(3, 3, 56), Rows(12, 12, 69)}),
       {},
       {{3, 56, "Bourselot!"}, {12, 69, "Visits left today:"}}},
      {"bx003.dat", {}, {}, {{12, 80, "$20 or less"}}},
      {"bx004.dat",
       Join({Rows(2, 2, 31, 80, kBlue), Rows(3, 3, 24, 80, kBlue), Rows(8, 17, 6),
             Rows(19, 20, 19)}),
       {{6, 6, "Stock"},
        {6, 16, "Price"},
        {6, 26, "Change"},
        {6, 36, "Last move"},
        {6, 50, "You hold"},
        {6, 65, "Available"}},
       {{2, 31, "Market index:"},
        {3, 24, "Market trend:"},
        {19, 19, "Cash"},
        {20, 19, "Days left:"}}},
      {"bx005.dat",
       {},
       {},
       {{8, 80, "Next market day"},
        {9, 80, "Sell"},
        {10, 80, "Buy"},
        {11, 80, "Help"},
        {12, 80, "Quit"},
        {13, 80, "Market"},
        {14, 80, "Portfolio"},
        {15, 80, "high scores"},
        {16, 80, "news"},
        {17, 80, "Graphs"}}},
      {"bx006.dat", {}, {}, {{12, 80, "used up today's visits"}, {17, 80, "tomorrow"}}},
      {"bx007.dat", Rows(8, 17, 4), {{6, 4, "Company"}, {6, 36, "News"}}, {}},
      {"bx008.dat",
       Join({Rows(8, 17, 6), Rows(19, 21, 19)}),
       {{6, 6, "Company"}, {6, 35, "Sym"}, {6, 45, "Shares"}, {6, 55, "Price"}, {6, 65, "Profit"}},
       {{19, 19, "Cash:"}, {20, 21, "Stock value:"}, {21, 19, "Net worth:"}}},
      {"bx009.dat",
       Join({Rows(3, 3, 14, 80, kBlue), Rows(8, 17, 9), Rows(19, 23, 2, 43)}),
       {{6, 6, "No."},
        {6, 11, "Company"},
        {6, 38, "Available"},
        {6, 50, "You hold"},
        {6, 61, "Price"}},
       {{3, 14, "Your cash:"}}},
      {"bx010.dat",
       Join({Rows(15, 17, 34), Rows(20, 21, 34)}),
       {},
       {{13, 80, "All-time high score"},
        {15, 34, "Name:"},
        {16, 34, "Date:"},
        {17, 34, "Amount:"},
        {19, 80, "Last week's best"},
        {20, 34, "Name:"},
        {21, 34, "Amount:"}}},
  };
  return files;
}

std::string ReadFile(std::string_view name) {
  std::ifstream in(std::string(BOURSE_SOURCE_DIR) + "/data/" + std::string(name), std::ios::binary);
  EXPECT_TRUE(in) << "cannot open data/" << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole screen as text, for failure messages and for looking at a screen.
std::string Picture(const ScreenModel& screen) {
  std::ostringstream out;
  out << "\n     1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0\n";
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    out << (row < 10 ? "  " : " ") << row << "  " << screen.RowText(row) << "\n";
  }
  return out.str();
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

int CountLines(const std::string& bytes) {
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
}

class ScreenFileLayout : public testing::TestWithParam<ScreenFile> {
 protected:
  void SetUp() override {
    bytes_ = ReadFile(GetParam().name);
    ASSERT_FALSE(bytes_.empty());
    screen_.Write(bytes_);
  }
  std::string bytes_;
  ScreenModel screen_;
};

TEST_P(ScreenFileLayout, IsAnOrdinaryScreenOfOnePage) {
  const std::string upper = Upper(bytes_);
  for (std::string_view moving : {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[S"}) {
    EXPECT_EQ(upper.find(moving), std::string::npos) << "cursor movement " << moving.substr(1);
  }
  // Every line ends in CR LF, and one page holds them all: a screen file of 21
  // lines would stop for the next page, so the bottom row is reached by positioning.
  const int lines = CountLines(bytes_);
  EXPECT_LE(lines, 20);
  EXPECT_TRUE(bytes_.ends_with("\r\n"));
  size_t crlf = 0;
  for (size_t at = bytes_.find("\r\n"); at != std::string::npos; at = bytes_.find("\r\n", at + 2))
    ++crlf;
  EXPECT_EQ(crlf, static_cast<size_t>(lines));
  // No line reaches column 80, so none wraps: the cursor ends right below the last row.
  EXPECT_LE(screen_.CursorRow(), 22) << Picture(screen_);
  EXPECT_GE(screen_.CursorRow(), lines + 1) << Picture(screen_);
  EXPECT_EQ(screen_.CursorCol(), 1);
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    EXPECT_EQ(screen_.At(row, 80).ch, ' ') << "row " << row << Picture(screen_);
  }
  // Row 22 holds the command prompt, row 23 the press-Enter prompt, 24 and 25 the status lines.
  for (int row = 22; row <= ScreenModel::kRows; ++row) {
    EXPECT_EQ(screen_.RowText(row), "") << "row " << row << Picture(screen_);
  }
}

TEST_P(ScreenFileLayout, LeavesTheValuePlacesBlank) {
  for (const FreeSpan& span : GetParam().free) {
    for (int col = span.fromCol; col <= span.toCol; ++col) {
      const Cell& cell = screen_.At(span.row, col);
      EXPECT_EQ(cell.ch, ' ') << "row " << span.row << " column " << col << Picture(screen_);
      if (col < 80) {
        EXPECT_EQ((cell.attr >> 4) & 7, span.bg)
            << "background at row " << span.row << " column " << col;
      }
    }
  }
}

TEST_P(ScreenFileLayout, NamesTheValuesItLeavesRoomFor) {
  for (const Heading& heading : GetParam().headings) {
    EXPECT_EQ(screen_.RowBytes(heading.row).substr(heading.col - 1, heading.text.size()),
              heading.text)
        << "row " << heading.row << " column " << heading.col << Picture(screen_);
  }
  for (const Label& label : GetParam().labels) {
    const std::string row = screen_.RowBytes(label.row);
    const size_t at = row.find(label.text);
    ASSERT_NE(at, std::string::npos) << label.text << " on row " << label.row << Picture(screen_);
    EXPECT_LT(static_cast<int>(at + label.text.size()), label.valueCol)
        << label.text << " runs into column " << label.valueCol;
  }
}

INSTANTIATE_TEST_SUITE_P(InstalledScreens, ScreenFileLayout, testing::ValuesIn(Files()),
                         [](const testing::TestParamInfo<ScreenFile>& info) {
                           return std::string(info.param.name.substr(0, 5));
                         });

}  // namespace
}  // namespace bourse::platform
