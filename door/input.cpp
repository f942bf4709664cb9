// InputLine and its supervision. One pass of the loop polls both sides,
// edits the line and checks the limits; between passes the door sleeps in its
// waiter until the next thing that can change: a key, the carrier, or the
// next second a check depends on.
#include "door/input.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "door/call_end.h"
#include "door/clock_routines.h"
#include "door/console.h"
#include "door/display.h"
#include "platform/keys.h"

namespace bourse::door {
namespace {

constexpr int32_t kDaySeconds = 24 * 3600;
// A caller's line never grows past this many characters, wrapped lines included.
constexpr size_t kMaxAnswerLength = 80 * (kMaxWrappedLines + 1);

// Seconds from `from` to `to` on the clock of the day, counting across midnight.
int32_t SecondsBetween(int32_t from, int32_t to) {
  int32_t d = to - from;
  return d < 0 ? d + kDaySeconds : d;
}

bool IsRemote(const Visit& v) {
  const CallState& cs = v.cs();
  return !(cs.localOnly && cs.connectText == "LOCAL");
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

void ResetLine(Visit& v) {
  CallState& cs = v.cs();
  v.carrierArmed = false;
  v.link().ClosePort();
  WaitSeconds(v, 2);
  v.link().OpenPort(cs.comPort, cs.irqLine, 8, 0, 0, 2);
  if (v.link().CarrierGone()) {
    CarrierLost(v);
    return;
  }
  v.carrierArmed = true;
  cs.localOnly = false;
}

class LineEditor {
 public:
  LineEditor(Visit& v, const InputSpec& request) : v_(v), request_(request) {}

  void Run() {
    CallState& cs = v_.cs();
    v_.inputText.clear();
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
          Finish();
          return;
        case Outcome::Returned:
          return;
      }
    }
  }

 private:
  enum class Outcome { Continue, Idle, Finished, Returned };

  Outcome Pass() {
    CallState& cs = v_.cs();
    CheckTime(v_);
    RefreshStatusLines();
    // A NUL from the caller reads as 0 like no character at all, but it is
    // input taken: the pass goes on at once to the bytes behind it instead
    // of sleeping while they wait in the link's buffer.
    int remote = 0;
    bool remoteTaken = false;
    if (!cs.localOnly) {
      if (v_.link().CarrierGone()) CarrierLost(v_);
      remoteTaken = v_.link().CharWaiting();
      remote = remoteTaken ? v_.link().ReadChar() : 0;
      v_.lastKeyCode = static_cast<uint16_t>(remote);
    }
    v_.CheckCarrier();
    if (!cs.doorActive && cs.carrierLost) return Outcome::Returned;
    platform::KeyText local = v_.keyboard().ReadKey();

    if (local.size() == 1 && Edit(static_cast<uint8_t>(local[0]))) return Outcome::Finished;
    if (remote != 0 && Edit(static_cast<uint8_t>(remote))) return Outcome::Finished;

    if (!local.empty()) {
      cs.lastKeySecond = v_.SecondsOfDay();
      v_.lastKeyCode = platform::KeyCode(local);
      if (v_.lastKeyCode == 27 && cs.inChat) {
        v_.inputText.assign(1, '\x1b');
        return Outcome::Returned;
      }
      DispatchHotKey(v_, v_.lastKeyCode);
    }
    if (request_.timeout != 0 &&
        SecondsBetween(entrySecond_, v_.SecondsOfDay()) > std::abs(request_.timeout)) {
      v_.inputText = "-1";
      return Outcome::Returned;
    }
    return (remoteTaken || !local.empty()) ? Outcome::Continue : Outcome::Idle;
  }

  // Applies one typed byte to the line; true when the line is finished.
  bool Edit(uint8_t byte) {
    if (byte == 8) {
      Backspace();
      return false;
    }
    if (byte == 13) return true;
    if (byte < 32 || byte > 127) return false;
    return Accept(static_cast<char>(byte));
  }

  size_t LineLength() const { return v_.inputText.size() + wrappedLen_; }

  bool Accept(char c) {
    CallState& cs = v_.cs();
    cs.lastKeySecond = v_.SecondsOfDay();
    if (static_cast<int>(LineLength()) == request_.maxLen && !request_.autoReturn) {
      Display(v_, "", {.beep = true});
      return false;
    }
    if (LineLength() >= kMaxAnswerLength) return true;
    v_.markupOff = true;
    if (request_.echo) Display(v_, std::string(1, c), {.fg = request_.fg, .bg = request_.bg});
    v_.markupOff = false;
    v_.inputText += c;
    if (cs.cursorCol >= 80 && !Wrap()) return true;
    return request_.maxLen > 0 && static_cast<int>(LineLength()) >= request_.maxLen &&
           request_.autoReturn;
  }

  // Moves the last word to the next line; false when the line can take no more wraps.
  bool Wrap() {
    std::string& text = v_.inputText;
    size_t space = text.rfind(' ');
    if (space == std::string::npos) return true;
    if (wrapped_.size() >= static_cast<size_t>(kMaxWrappedLines)) return false;
    CallState& cs = v_.cs();
    const size_t i = space + 1;  // characters kept on the old line, the space included
    std::string tail = text.substr(i);
    wrapped_.push_back(text.substr(0, i));
    wrappedLen_ += i;
    cs.cursorCol = static_cast<int16_t>(cs.cursorCol - static_cast<int>(tail.size()));
    v_.markupOff = true;
    Display(v_, std::string(tail.size(), ' '),
            {.fg = request_.fg, .bg = request_.bg, .newLine = true});
    v_.markupOff = true;
    Display(v_, tail, {.fg = request_.fg, .bg = request_.bg});
    text = tail;
    return true;
  }

  void Backspace() {
    CallState& cs = v_.cs();
    if (v_.inputText.empty()) return;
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
    v_.inputText.pop_back();
    if (v_.inputText.empty() && !wrapped_.empty()) Unwrap();
  }

  void Unwrap() {
    CallState& cs = v_.cs();
    v_.inputText = wrapped_.back();
    const int len = static_cast<int>(v_.inputText.size());
    cs.cursorCol = static_cast<int16_t>(wrapped_.size() == 1 ? len + startCol_ : len + 1);
    --cs.cursorRow;
    Display(v_, "");
    wrapped_.pop_back();
    wrappedLen_ = 0;
    for (const auto& w : wrapped_) wrappedLen_ += w.size();
  }

  void RefreshStatusLines() {
    int32_t now = v_.SecondsOfDay();
    if (now % 30 == 0) {
      if (!refreshed_) StatusLines(v_);
      refreshed_ = true;
    } else {
      refreshed_ = false;
    }
  }

  void Finish() {
    if (v_.noNewLineAfterInput) {
      v_.noNewLineAfterInput = false;
    } else {
      NewLines(v_, 1);
    }
    std::string whole;
    for (const auto& w : wrapped_) whole += w;
    v_.inputText = whole + v_.inputText;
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
    if (!cs.localOnly && IsRemote(v_)) {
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
  std::vector<std::string> wrapped_;
  size_t wrappedLen_ = 0;
  bool refreshed_ = false;
};

}  // namespace

void InputLine(Visit& v, const InputSpec& request) {
  LineEditor(v, request).Run();
}

void CheckTime(Visit& v) {
  CallState& cs = v.cs();
  if (cs.lastKeySecond < 1) cs.lastKeySecond = v.SecondsOfDay();
  const int32_t idle = SecondsBetween(cs.lastKeySecond, v.SecondsOfDay());
  const int16_t timeout = EffectiveKeyboardTimeout(cs);
  if (idle > timeout) {
    NewLines(v, 2);
    Display(v, KeyboardTimeoutText(timeout),
            {.fg = 12, .bg = 0, .beep = true, .newLine = true, .centre = true});
    WaitSeconds(v, 3);
    EndCall(v, "Y");
  }
  if (!cs.timeFiguresComputed) ComputeTimeFigures(v);
  if (cs.minutesLeft < 2) {
    NewLines(v, 1);
    Display(v, "Sorry, but your time has expired!",
            {.fg = 12, .bg = 0, .beep = true, .newLine = true, .centre = true});
    EndCall(v, "Y");
  }
  v.model().MoveCursor(cs.cursorRow, cs.cursorCol);
  if (InIdleResetWindow(idle) && IsRemote(v)) ResetLine(v);
}

void CarrierLost(Visit& v) {
  CallState& cs = v.cs();
  v.carrierArmed = false;
  if (!cs.doorActive) {
    cs.carrierLost = true;
    cs.localOnly = true;
    v.link().ClosePort();
    return;
  }
  cs.carrierLost = true;
  if (cs.localScreen) {
    ClrScr(v, 0, Audience::SysopOnly);
    Display(v, "Carrier lost ...", {.fg = 12, .bg = 0, .row = 10, .col = 20}, Audience::SysopOnly);
    Display(v, " Loading " + cs.bbsName, {.fg = 11, .bg = 0, .newLine = true}, Audience::SysopOnly);
  }
  EndCall(v, "N");
}

}  // namespace bourse::door
