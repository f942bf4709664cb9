// The small text cuts the drop files are read and written with: 1-based
// substrings that never run past the end, the minute of the day of an
// hours:minutes text, path ends, the clock texts a reader may need, and the
// form of a name that may be stored and shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/call_state.h"

namespace bourse::door::dropfiles {

// The time text (14:05:09) and date text (12-20-2026) at the moment a drop
// file is read or written.
struct Moment {
  std::string timeText;
  std::string dateText;
};

// Up to len characters from the 1-based position pos; missing characters are empty.
std::string Mid(std::string_view text, size_t pos, size_t len);
std::string Left(std::string_view text, size_t len);
std::string Right(std::string_view text, size_t len);
// Numeric value of characters 1-2 times 60 plus that of characters 4-5.
int16_t MinuteOfDay(std::string_view text);
// The text with its last n characters replaced (the whole text when shorter).
std::string ReplaceEnd(std::string_view text, size_t n, std::string_view with);
// Position (1-based) of the first blank at or after the 1-based position from; 0 when none.
size_t BlankFrom(std::string_view text, size_t from);
// "Y" is yes; everything else no.
bool IsYes(std::string_view text);
// The part before the first blank, or the whole text.
std::string FirstWord(std::string_view text);
// A text cut or blank-padded to exactly n bytes.
std::string Fixed(std::string_view text, size_t n);
// A text from a drop file as the visit may store and show it: each control
// byte (below 32, and 127) becomes '?', so no name can clear a screen, move
// a cursor or end a line in a file; every other byte, CP437 letters above
// 127 among them, stays, and the length stays.
std::string ShownText(std::string_view text);

// A time left in minutes as a reader has it from its drop file: above
// kMostMinutesLeft, a number past any range (1e999) among them, it is
// kMostMinutesLeft, never a time that is up.
int16_t MinutesLeft(double minutes);

// The longest caller's name a visit keeps, in bytes: what the top-ten list's
// column shows whole, and longer than the name fields boards have.
inline constexpr size_t kLongestName = 40;
// A caller's name as the visit keeps it: ShownText cut to kLongestName, with
// no blanks left at the cut.
std::string CallerNameText(std::string_view text);

// The lines of a text drop file up to its end-of-file mark: a ^Z (26) ends
// the file where it stands, as DOS boards (and some on Linux) end their files.
std::vector<std::string> BeforeEndOfFileMark(std::vector<std::string> lines);

}  // namespace bourse::door::dropfiles
