// ShowFile and the two pause prompts.
#include "door/screen_files.h"

#include <vector>

#include "door/clock_routines.h"
#include "door/display.h"
#include "door/input.h"
#include "platform/dos_path.h"
#include "platform/line_reader.h"
#include "platform/text.h"

namespace bourse::door {
namespace {

// The final letters, in either case, of the sequences that make a screen
// animated: ESC [ A, B, C, D (the cursor moves) and S (a scroll), without
// parameters.
constexpr std::string_view kAnimatedFinals = "ABCDSabcds";

// A screen's bytes go to the caller first and then to the sysop's screen,
// which shows them at the next wait either way; the NUL that ends what the
// caller gets means nothing to the console.

// The screen goes as one block: the lines joined once, sent to the caller
// and written to the sysop's screen from the same bytes.
void SendAnimated(Visit& v, const std::vector<std::string>& lines) {
  size_t size = 1;
  for (const auto& l : lines) size += l.size();
  std::string block;
  block.reserve(size);
  for (const auto& l : lines) block += l;
  block += '\0';
  SendToCaller(v, block);
  WriteLocal(v, block);
  WriteLocal(v, kCrLf);
  v.cs().cursorRow = static_cast<int16_t>(std::min<size_t>(lines.size(), 32767));
}

void SendOrdinary(Visit& v, const std::vector<std::string>& lines) {
  CallState& cs = v.cs();
  int page = 1;
  for (const auto& line : lines) {
    v.Supervise();
    std::string framed;
    framed.reserve(line.size() + 3);
    framed.append(line).append(1, '\0').append(kCrLf);
    SendToCaller(v, framed);
    if (cs.localScreen) {
      v.model().SetAttribute(0x0F);
      v.screen().Write(framed);
    }
    ++cs.cursorRow;
    cs.cursorCol = 1;
    if (++page == kPageLines + 1) {
      if (platform::Capitals(PressEnterOrExit(v).text) == "E") return;
      page = 1;
      ClrScr(v, 0);
    }
  }
}

struct PromptTexts {
  std::string ansi;
  std::string plain;
};

Answer Prompt(Visit& v, const PromptTexts& texts) {
  CallState& cs = v.cs();
  if (cs.cursorRow == 23) {
    NewLines(v, 1);
  } else {
    ClrEol(v, 23, 1, 0);
  }
  const int16_t row = cs.cursorRow, col = cs.cursorCol;
  if (cs.ansi) {
    Display(v, texts.ansi, {.fg = 12, .bg = 0, .row = 23, .col = 1, .centre = true});
  } else {
    if (cs.cursorRow < 23) NewLines(v, 1);
    Display(v, texts.plain, {.fg = 15, .bg = 0, .newLine = true});
  }
  Answer key = InputLine(v, {.maxLen = 1,
                             .timeout = 0,
                             .fg = 10,
                             .bg = 0,
                             .autoReturn = true,
                             .echo = false,
                             .newLineAfter = false});
  if (cs.ansi) {
    ClrEol(v, 23, 1, 0);
    cs.cursorRow = row;
    cs.cursorCol = col;
  }
  return key;
}

}  // namespace

bool IsAnimatedScreen(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    for (size_t at = l.find("\x1b["); at != std::string::npos; at = l.find("\x1b[", at + 1)) {
      if (at + 2 < l.size() && kAnimatedFinals.find(l[at + 2]) != std::string_view::npos) {
        return true;
      }
    }
  }
  return false;
}

namespace {

void ShowScreenFile(Visit& v, const std::string& name) {
  if (!platform::FileExists(name)) {
    NewLines(v, 1);
    Display(v, "File not found!",
            {.fg = 12, .bg = 0, .beep = true, .newLine = true, .centre = true});
    WaitSeconds(v, 2);
    return;
  }
  Display(v, "", {.fg = 15, .bg = 0, .row = 1, .col = 1});
  std::vector<std::string> lines = platform::ReadLines(name);
  if (IsAnimatedScreen(lines)) {
    SendAnimated(v, lines);
  } else {
    SendOrdinary(v, lines);
  }
}

}  // namespace

void ShowFile(Visit& v, std::string_view fileName) {
  ShowScreenFile(v, platform::Trim(fileName));
  // The game's screens are screen files: once the first is shown, the caller
  // is in the game, and a failure from now on is one during play.
  v.LetCallerIn();
}

void PressEnter(Visit& v) {
  (void)Prompt(
      v, {" Press <%}ENTER}> to Continue ", std::string(27, ' ') + " Press <ENTER> to Continue "});
}

Answer PressEnterOrExit(Visit& v) {
  return Prompt(v, {" Press <%}ENTER}> to Continue or <%}E}> to Exit ",
                    std::string(20, ' ') + "Press <ENTER> to Continue or <E> to Exit"});
}

}  // namespace bourse::door
