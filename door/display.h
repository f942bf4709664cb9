// Text output to the caller and the sysop's screen: Display with its colour
// markup, clearing the screen or the end of a line, line ends, blanking part
// of a row, and the probe for an ANSI terminal.
#pragma once

#include <string>
#include <string_view>

#include "door/visit.h"

namespace bourse::door {

inline constexpr const char* kCrLf = "\r\n";

// How Display shows a text. Rows and columns are 1-based; 0 continues at the
// tracked position. caseMode 1 shows the text in capitals, -1 in small letters.
// markup false shows the colour markers as they stand (typed characters, a
// replayed screen).
struct Look {
  int fg = 15;
  int bg = 0;
  bool blink = false;
  bool beep = false;
  int row = 0;
  int col = 0;
  bool newLine = false;
  bool centre = false;
  int caseMode = 0;
  bool markup = true;
};

// Where output goes: both screens, as the visit's flags allow, or the sysop's alone.
enum class Audience { Everyone, SysopOnly };

void Display(Visit& v, std::string_view text, const Look& look = {},
             Audience audience = Audience::Everyone);
void ClrScr(Visit& v, int bg = 0, Audience audience = Audience::Everyone);
void NewLines(Visit& v, int n, Audience audience = Audience::Everyone);
void ClrEol(Visit& v, int row, int col, int bg);
// Blanks the count columns that end at rightCol on row; returns the count used.
int ClearRegion(Visit& v, int row, int rightCol, int count);
void ProbeAnsi(Visit& v);

// Sends bytes to the caller when the visit is remote (a framework step:
// honours a lost carrier first).
void SendToCaller(Visit& v, std::string_view bytes);
// Writes bytes on the sysop's screen when it is on.
void WriteLocal(Visit& v, std::string_view bytes);
// Sounds the sysop's bell.
void LocalBell(Visit& v);

}  // namespace bourse::door
