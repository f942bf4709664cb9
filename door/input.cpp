// InputLine and its supervision. One pass of the loop supervises the visit,
// takes the sysop's key and then the caller's byte, and checks the prompt's
// time-out (LineEditor::Pass says the order and the rule for two inputs);
// between passes the door sleeps in its waiter until the next thing that can
// change: a key, the carrier, or the next second a check depends on.
#include "door/input.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "door/clock_routines.h"
#include "door/display.h"
#include "door/status_lines.h"
#include "platform/keys.h"

namespace bourse::door {
namespace {

constexpr int32_t kDaySeconds = 24 * 3600;
// A caller's line never grows past this many characters, wrapped lines included.
constexpr size_t kMaxAnswerLength = 80 * (kMaxWrappedLines + 1);
constexpr uint8_t kBackspace = 8, kEnter = 13, kEscape = 27, kDelete = 127;

// Seconds from `from` to `to` on the clock of the day, counting across midnight.
int32_t SecondsBetween(int32_t from, int32_t to) {
  int32_t d = to - from;
  return d < 0 ? d + kDaySeconds : d;
}

// The idle reset of a modem line: every visit but a local one (a remote
// line, or one whose caller hung up before the door was active), on a line
// with a modem to reset. Standard I/O, pipes, sockets and ptys have none and
// are never closed and reopened.
bool ResetsItsModem(Visit& v) {
  return v.cs().line.Resettable() && v.link().HasModem();
}

int16_t EffectiveKeyboardTimeout(CallState& cs) {
  if (cs.keyboardTimeout < 60) cs.keyboardTimeout = 300;
  return cs.keyboardTimeout;
}

std::string KeyboardTimeoutText(int16_t timeout) {
  return "Keyboard timeout after " + std::to_string(timeout / 60) + "." +
         std::to_string(((timeout % 60) * 100) / 60) + " minutes . . .";
}

bool InIdleResetWindow(int32_t idle) {
  return (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
}

// Sets the send patience at second `now` of the day, with idleLeft seconds
// of the keyboard inactivity limit still to go.
void SetSendPatience(Visit& v, int32_t now, int32_t idleLeft) {
  CallState& cs = v.cs();
  if (!cs.timeFiguresComputed) ComputeTimeFigures(v);
  // The allowance runs out when fewer than two minutes are left: at the
  // start of the minute that leaves one.
  const int32_t timeLeft = (cs.minutesLeft - 1) * 60 - now % 60;
  const int32_t seconds = std::max<int32_t>(1, std::min(idleLeft, timeLeft));
  v.link().SetSendPatience(std::chrono::seconds(seconds));
}

void ResetLine(Visit& v) {
  v.CloseLineForReset();
  WaitSeconds(v, 2);
  v.ReopenLineAfterReset();
}

class LineEditor {
 public:
  LineEditor(Visit& v, const InputSpec& request) : v_(v), request_(request) {}

  Answer Run() {
    CallState& cs = v_.cs();
    cs.lastKeySecond = v_.SecondsOfDay();
    entrySecond_ = cs.lastKeySecond;
    startCol_ = cs.cursorCol;
    Display(v_, request_.prompt,
            {.fg = request_.fg, .bg = request_.bg, .row = request_.row, .col = request_.col});
    for (;;) {
      switch (Pass()) {
        case Outcome::Continue:
          break;
        case Outcome::Idle:
          v_.WaitUntil(NextDeadline());
          break;
        case Outcome::Finished:
          return Finish();
        case Outcome::TimedOut:
          return {.text = {}, .end = InputEnd::TimedOut};
        case Outcome::ChatEnded:
          return {.text = {}, .end = InputEnd::ChatEnded};
        case Outcome::LeftAsLocal:
          return {.text = text_, .end = InputEnd::Typed};
      }
    }
  }

 private:
  // Finished: Enter or the length reached. LeftAsLocal: the caller hung up
  // before the door was active; the visit goes on as a local one.
  enum class Outcome { Continue, Idle, Finished, TimedOut, ChatEnded, LeftAsLocal };

  // One pass, in this order: supervision (the time limits, the status lines,
  // the carrier, the stop signals); the sysop's key (a hot key, or an edit of
  // the line); the caller's byte; the prompt's own time-out. Two inputs of
  // one pass are both taken unless the first finishes the line: what a
  // finished line does not take waits for the next read, so nothing typed by
  // either side is ever dropped.
  Outcome Pass() {
    Supervise();
    if (LeftAsLocal()) return Outcome::LeftAsLocal;
    const platform::KeyText sysopKey = v_.keyboard().ReadKey();
    if (std::optional<Outcome> ended = TakeSysopKey(sysopKey)) return *ended;
    bool callerTaken = false;
    if (std::optional<Outcome> ended = TakeCallerByte(callerTaken)) return *ended;
    if (PromptTimedOut()) return Outcome::TimedOut;
    return (callerTaken || !sysopKey.empty()) ? Outcome::Continue : Outcome::Idle;
  }

  void Supervise() {
    CheckTime(v_);
    RefreshStatusLines();
    if (!v_.cs().line.LocalOnly() && v_.link().CarrierGone()) v_.LoseCarrier();
    v_.Supervise();
  }

  // The caller hung up before the door was active: the answer so far is
  // the answer, and the visit goes on as a local one.
  bool LeftAsLocal() const {
    const CallState& cs = v_.cs();
    return !cs.doorActive && cs.line.state() == LineState::Dropped;
  }

  // A plain byte edits the line, an extended key is a hot key; the sysop's
  // Escape ends a chat. A key that finishes the line ends the pass before
  // the caller's byte is read.
  std::optional<Outcome> TakeSysopKey(const platform::KeyText& key) {
    if (key.empty()) return std::nullopt;
    CallState& cs = v_.cs();
    cs.lastKeySecond = v_.SecondsOfDay();
    const uint16_t keyCode = platform::KeyCode(key);
    if (keyCode == kEscape && cs.inChat) return Outcome::ChatEnded;
    if (key.size() == 1) {
      if (Edit(static_cast<uint8_t>(key[0]))) return Outcome::Finished;
      return std::nullopt;
    }
    v_.RunHotKey(keyCode);
    return std::nullopt;
  }

  // `taken` tells that a byte was read: a NUL reads as 0 like no byte at
  // all, but the pass then goes on at once to the bytes behind it instead
  // of sleeping while they wait in the link's buffer.
  std::optional<Outcome> TakeCallerByte(bool& taken) {
    if (v_.cs().line.LocalOnly()) return std::nullopt;
    taken = v_.link().CharWaiting();
    const int byte = taken ? v_.link().ReadChar() : 0;
    v_.Supervise();
    if (LeftAsLocal()) return Outcome::LeftAsLocal;
    if (byte != 0 && Edit(static_cast<uint8_t>(byte))) return Outcome::Finished;
    return std::nullopt;
  }

  // The prompt's own time-out counts from the entry, not from the last key.
  bool PromptTimedOut() const {
    return request_.timeout != 0 &&
           SecondsBetween(entrySecond_, v_.SecondsOfDay()) > std::abs(request_.timeout);
  }

  // Applies one typed byte to the line; true when the line is finished.
  // Backspace is BS (8) or DEL (127), which today's terminals send for it; no
  // other control byte, and nothing above 127, enters an answer.
  bool Edit(uint8_t byte) {
    if (byte == kBackspace || byte == kDelete) {
      Backspace();
      return false;
    }
    if (byte == kEnter) return true;
    if (byte < 32 || byte >= kDelete) return false;
    return Accept(static_cast<char>(byte));
  }

  size_t LineLength() const { return text_.size() + wrappedLen_; }

  bool Accept(char c) {
    CallState& cs = v_.cs();
    cs.lastKeySecond = v_.SecondsOfDay();
    if (static_cast<int>(LineLength()) == request_.maxLen && !request_.autoReturn) {
      Display(v_, "", {.beep = true});
      return false;
    }
    if (LineLength() >= kMaxAnswerLength) return true;
    if (request_.echo) {
      Display(v_, std::string(1, c), {.fg = request_.fg, .bg = request_.bg, .markup = false});
    }
    text_ += c;
    if (cs.cursorCol >= 80 && !Wrap()) return true;
    return request_.maxLen > 0 && static_cast<int>(LineLength()) >= request_.maxLen &&
           request_.autoReturn;
  }

  // Moves the last word to the next line; false when the line can take no more wraps.
  bool Wrap() {
    std::string& text = text_;
    size_t space = text.rfind(' ');
    if (space == std::string::npos) return true;
    if (wrapped_.size() >= static_cast<size_t>(kMaxWrappedLines)) return false;
    CallState& cs = v_.cs();
    const size_t i = space + 1;  // characters kept on the old line, the space included
    std::string tail = text.substr(i);
    wrapped_.push_back(text.substr(0, i));
    wrappedLen_ += i;
    cs.cursorCol = static_cast<int16_t>(cs.cursorCol - static_cast<int>(tail.size()));
    Display(v_, std::string(tail.size(), ' '),
            {.fg = request_.fg, .bg = request_.bg, .newLine = true, .markup = false});
    Display(v_, tail, {.fg = request_.fg, .bg = request_.bg, .markup = false});
    text = tail;
    return true;
  }

  void Backspace() {
    CallState& cs = v_.cs();
    if (text_.empty()) return;
    if (cs.cursorCol > 1) {
      --cs.cursorCol;
    } else if (cs.cursorRow > 1) {
      --cs.cursorRow;
      cs.cursorCol = 80;
    }
    if (cs.localScreen) {
      v_.model().Put(cs.cursorRow, cs.cursorCol, {' ', v_.model().Attribute()});
      v_.model().MoveCursor(cs.cursorRow, cs.cursorCol);
    }
    SendToCaller(v_, "\b \b");
    text_.pop_back();
    if (text_.empty() && !wrapped_.empty()) Unwrap();
  }

  void Unwrap() {
    CallState& cs = v_.cs();
    text_ = wrapped_.back();
    const int len = static_cast<int>(text_.size());
    cs.cursorCol = static_cast<int16_t>(wrapped_.size() == 1 ? len + startCol_ : len + 1);
    --cs.cursorRow;
    Display(v_, "");
    wrapped_.pop_back();
    wrappedLen_ = 0;
    for (const auto& w : wrapped_) wrappedLen_ += w.size();
  }

  // The status lines, and with them the caller's time figures that
  // CheckTime compares, are drawn again at the first pass of every half
  // minute: on :00 and :30, where the waits end, or at the pass after when a
  // wake comes late. A line entered in mid half minute waits for the next.
  void RefreshStatusLines() {
    const int32_t now = v_.SecondsOfDay();
    const int32_t halfMinute = now / 30;
    if (halfMinute == lastHalfMinute_) return;
    const bool entered = lastHalfMinute_ == kNoHalfMinuteYet;
    lastHalfMinute_ = halfMinute;
    if (!entered || now % 30 == 0) StatusLines(v_);
  }

  Answer Finish() {
    if (request_.newLineAfter) NewLines(v_, 1);
    std::string whole;
    for (const auto& w : wrapped_) whole += w;
    return {.text = whole + text_, .end = InputEnd::Typed};
  }

  // The next moment a pass can come out differently without new input.
  platform::SteadyTime NextDeadline() {
    CallState& cs = v_.cs();
    const platform::LocalTime now = v_.Now();
    const int32_t nowSecond = platform::SecondsOfDay(now);
    int32_t wait = 30 - nowSecond % 30;  // the status refresh
    auto consider = [&](int32_t atSecondAfter) {
      int32_t d = SecondsBetween(nowSecond, atSecondAfter);
      if (d > 0) wait = std::min(wait, d);
    };
    consider(cs.lastKeySecond + EffectiveKeyboardTimeout(cs) + 1);
    if (request_.timeout != 0) consider(entrySecond_ + std::abs(request_.timeout) + 1);
    if (cs.line.Supervised() && v_.link().HasModem()) {
      consider(cs.lastKeySecond + 50);
      consider(cs.lastKeySecond + 110);
    }
    // Wake just after the second turns, so the pass sees the new second.
    auto toBoundary = std::chrono::milliseconds(1000 - now.hundredths * 10 + 1);
    platform::SteadyTime deadline =
        v_.clock().Steady() + toBoundary + std::chrono::seconds(wait - 1);
    if (auto k = v_.keyboard().Deadline()) deadline = std::min(deadline, *k);
    return deadline;
  }

  Visit& v_;
  const InputSpec& request_;
  int32_t entrySecond_ = 0;
  int startCol_ = 1;
  std::string text_;  // the line being typed
  std::vector<std::string> wrapped_;
  size_t wrappedLen_ = 0;
  static constexpr int32_t kNoHalfMinuteYet = -1;
  int32_t lastHalfMinute_ = kNoHalfMinuteYet;  // of the last pass
};

}  // namespace

Answer InputLine(Visit& v, const InputSpec& request) {
  return LineEditor(v, request).Run();
}

void CheckTime(Visit& v) {
  CallState& cs = v.cs();
  const int32_t now = v.SecondsOfDay();
  if (cs.lastKeySecond < 1) cs.lastKeySecond = now;
  const int32_t idle = SecondsBetween(cs.lastKeySecond, now);
  const int16_t timeout = EffectiveKeyboardTimeout(cs);
  if (idle > timeout) {
    NewLines(v, 2);
    Display(v, KeyboardTimeoutText(timeout),
            {.fg = 12, .bg = 0, .beep = true, .newLine = true, .centre = true});
    WaitSeconds(v, 3);
    v.End(VisitEnd::KeyboardIdle);
  }
  if (!cs.timeFiguresComputed) ComputeTimeFigures(v);
  if (cs.minutesLeft < 2) {
    NewLines(v, 1);
    Display(v, "Sorry, but your time has expired!",
            {.fg = 12, .bg = 0, .beep = true, .newLine = true, .centre = true});
    v.End(VisitEnd::TimeUp);
  }
  v.model().MoveCursor(cs.cursorRow, cs.cursorCol);
  SetSendPatience(v, now, timeout - idle);
  if (InIdleResetWindow(idle) && ResetsItsModem(v)) ResetLine(v);
}

void UpdateSendPatience(Visit& v) {
  CallState& cs = v.cs();
  const int32_t now = v.SecondsOfDay();
  SetSendPatience(v, now, EffectiveKeyboardTimeout(cs) - SecondsBetween(cs.lastKeySecond, now));
}

}  // namespace bourse::door
