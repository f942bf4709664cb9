// Colour prefixes and the expansion of the in-text colour markup.
#include "door/markup.h"

#include <array>

namespace bourse::door {
namespace {

// Indexed by PC colour number, whose order differs from the terminal's: PC 1 is blue (34) and PC 4
// is red (31). Every entry is six characters long, and BlinkingPrefix counts on that for its fixed
// positions.
constexpr std::array<const char*, 16> kForegroundCodes = {
    "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;", "[0;33;", "[0;37;",
    "[1;30;", "[1;34;", "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;", "[1;37;",
};
constexpr std::array<const char*, 8> kBackgroundCodes = {
    "40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m",
};

struct MarkerColour {
  char marker;
  int colour;  // the bright shade; a "*" before the marker takes colour - 8
};
constexpr std::array<MarkerColour, 7> kMarkers = {{
    {'~', 9},
    {'`', 10},
    {'@', 11},
    {'^', 12},
    {'|', 13},
    {'{', 14},
    {'}', 15},
}};

int MarkerColourOf(char c) {
  for (const auto& m : kMarkers) {
    if (m.marker == c) return m.colour;
  }
  // No colour is negative, so -1 marks a character that is no marker; IsMarker tests for just
  // that.
  return -1;
}

// Removes the "*" and "%" that stand before marker characters from the plain text.
void StripPrefixes(std::string& plain) {
  size_t star = plain.find('*');
  size_t pct = plain.find('%');
  if (star == std::string::npos && pct == std::string::npos) return;
  size_t start = (star != std::string::npos && pct != std::string::npos) ? std::min(star, pct) : 0;
  const size_t initialLength = plain.size();
  // Erasing shortens the text while the loop still runs to its first length. Reading past the end
  // gives a zero character, which matches no prefix and no marker.
  auto at = [&plain](size_t i) { return i < plain.size() ? plain[i] : '\0'; };
  for (size_t i = start; i < initialLength; ++i) {
    if (((at(i) == '%' && at(i + 1) == '*') || (at(i) == '*' && at(i + 1) == '%')) &&
        IsMarker(at(i + 2))) {
      plain.erase(i, 2);
    }
    if ((at(i) == '*' || at(i) == '%') && IsMarker(at(i + 1))) plain.erase(i, 1);
  }
}

void EraseFirstTwo(std::string& plain, char marker) {
  for (int n = 0; n < 2; ++n) {
    size_t p = plain.find(marker);
    if (p == std::string::npos) return;
    plain.erase(p, 1);
  }
}

}  // namespace

bool IsMarker(char c) {
  return MarkerColourOf(c) >= 0;
}

ColourCodePair ColourCodes(int fg, int bg, bool colour) {
  if (!colour) return {"[1;37;", "40m"};
  // A foreground out of range becomes bright white and a background out of range black, so neither
  // table is read beyond its end.
  const char* f = (fg >= 0 && fg <= 15) ? kForegroundCodes[fg] : kForegroundCodes[15];
  const char* b = (bg >= 0 && bg <= 7) ? kBackgroundCodes[bg] : kBackgroundCodes[0];
  return {f, b};
}

std::string ColourPrefix(int fg, int bg, bool colour) {
  ColourCodePair c = ColourCodes(fg, bg, colour);
  std::string prefix(1, '\x1b');
  prefix += c.fg;
  prefix += c.bg;
  return prefix;
}

std::string BlinkingPrefix(int fg, int bg, bool colour) {
  std::string p = ColourPrefix(fg, bg, colour);
  if (fg >= 0 && fg <= 7) {
    // Position 2 holds the attribute digit, after ESC and the bracket: ESC[0;34;40m becomes
    // ESC[5;34;40m.
    p[2] = '5';
    return p;
  }
  // A prefix has room for one attribute digit, so a bright colour needs two: the first sets bold,
  // the second blink. The second starts at position 10, which puts its digit at 12.
  std::string twice = p + p;
  twice[12] = '5';
  return twice;
}

MarkedText ExpandMarkup(std::string_view text, int fg, int bg, bool blink, bool colour,
                        bool expand) {
  auto prefix = [&](int c, bool b) {
    return b ? BlinkingPrefix(c, bg, colour) : ColourPrefix(c, bg, colour);
  };
  MarkedText out;
  out.plain = std::string(text);
  StripPrefixes(out.plain);
  std::string& full = out.full;
  full = prefix(fg, blink) + std::string(text);
  if (!expand) return out;

  size_t scan = 0;
  while (scan < full.size()) {
    size_t p = scan;
    size_t q = std::string::npos;
    for (; p < full.size(); ++p) {
      if (!IsMarker(full[p])) continue;
      // A marker without a partner further on stays in the text as it is, and the search moves on
      // to the next marker.
      q = full.find(full[p], p + 1);
      if (q != std::string::npos) break;
    }
    if (q == std::string::npos) break;
    const char marker = full[p];
    int c = MarkerColourOf(marker);
    bool spanBlinks = false;
    size_t cut = p;  // where the dropped prefix characters begin
    if (p >= 2 && ((full[p - 2] == '%' && full[p - 1] == '*') ||
                   (full[p - 2] == '*' && full[p - 1] == '%'))) {
      // The dark shade lies eight below the bright one: a "*" before "~" turns 9 into 1.
      c -= 8;
      spanBlinks = true;
      cut = p - 2;
    } else if (p >= 1 && full[p - 1] == '*') {
      c -= 8;
      cut = p - 1;
    } else if (p >= 1 && full[p - 1] == '%') {
      spanBlinks = true;
      cut = p - 1;
    }
    std::string rebuilt = full.substr(0, cut);
    rebuilt += "\x1b[0m";
    rebuilt += prefix(c, spanBlinks);
    rebuilt += full.substr(p + 1, q - p - 1);
    rebuilt += "\x1b[0m";
    // The reset before this also ends the base colour, so the base prefix is set again for the
    // text after the span.
    rebuilt += prefix(fg, blink);
    rebuilt += full.substr(q + 1);
    full.swap(rebuilt);
    EraseFirstTwo(out.plain, marker);
    // The characters at p now belong to the inserted escape codes, which hold no markers. Going on
    // from here reaches markers nested inside the span; each round removes two and adds none, so
    // the loop ends.
    scan = p;
  }
  return out;
}

uint8_t MakeAttribute(int fg, int bg) {
  // The foreground takes the low four bits, the background the next ones, and blink the top bit:
  // fg 30 on bg 1 gives 14 + 16 + 128 = 158.
  return static_cast<uint8_t>((fg & 15) + 16 * (bg & 15) + (fg >= 16 ? 128 : 0));
}

}  // namespace bourse::door
