// The in-memory visit used by the door's and the game's tests.
#include "tests/support/test_visit.h"

#include <gtest/gtest.h>

#include <chrono>

#include "door/call_end.h"
#include "door/call_start.h"

namespace bourse::testing {

// Hands out one key per call, and an empty KeyText while the front key is not yet due. Only the
// front is examined, so a key queued behind a later one waits for it.
platform::KeyText ScriptedKeyboard::ReadKey() {
  if (keys_.empty() || keys_.front().when > clock_.Steady()) return {};
  platform::KeyText k = keys_.front().key;
  keys_.pop_front();
  return k;
}

std::optional<platform::SteadyTime> ScriptedKeyboard::NextArrival() const {
  if (keys_.empty()) return std::nullopt;
  return keys_.front().when;
}

// Passes on all events due by now in the order they were queued, and stops at the first later one.
void ScriptedCaller::Deliver(platform::SteadyTime now, platform::MemoryLink& link) {
  while (!events_.empty() && events_.front().when <= now) {
    link.Type(events_.front().bytes);
    events_.pop_front();
  }
}

std::optional<platform::SteadyTime> ScriptedCaller::NextArrival() const {
  if (events_.empty()) return std::nullopt;
  return events_.front().when;
}

void ScriptedWaiter::WaitUntil(platform::SteadyTime deadline) {
  ++waits_;
  platform::SteadyTime target = deadline;
  // An arrival that is already past counts as now, so time never runs backwards. With the clock at
  // 8 s, a key due at 5 s and a deadline of 20 s, the target is 8 s and the clock stays put.
  if (auto k = keys_.NextArrival()) target = std::min(target, std::max(*k, clock_.Steady()));
  if (auto c = caller_.NextArrival()) target = std::min(target, std::max(*c, clock_.Steady()));
  // A visit that waits a whole simulated day for nothing is stuck.
  ASSERT_LT(waits_, 200000) << "the visit never stops waiting";
  if (target > clock_.Steady()) clock_.AdvanceTo(target);
  // Runs after the clock has moved, so bytes due exactly at the new time are on the line when the
  // wait returns.
  caller_.Deliver(clock_.Steady(), link_);
}

TestVisit::TestVisit(const TestVisitOptions& options) {
  // Each fake is created here and then moved into the visit, which owns it. The plain pointer is
  // taken before the move and stays good because the object itself does not change place. The
  // caller script is a member of this class, declared before visit_, so it outlives the waiter
  // that refers to it.
  auto clock = std::make_unique<platform::FakeClock>(options.start);
  clock_ = clock.get();
  start_ = clock_->Steady();
  auto link = std::make_unique<platform::MemoryLink>();
  link_ = link.get();
  auto keys = std::make_unique<ScriptedKeyboard>(*clock_);
  keys_ = keys.get();
  auto waiter = std::make_unique<ScriptedWaiter>(*clock_, *keys_, caller_, *link_);
  waiter_ = waiter.get();
  door::VisitParts parts;
  parts.clock = std::move(clock);
  parts.link = std::move(link);
  parts.keyboard = std::move(keys);
  parts.waiter = std::move(waiter);
  parts.screen = std::make_unique<platform::LocalScreen>();
  parts.args = options.args;
  visit_ = std::make_unique<door::Visit>(std::move(parts));
  door::InstallFrameworkHooks(*visit_);
  door::CallState& cs = visit_->cs();
  cs.localScreen = true;
  cs.ansi = cs.colour = true;
  cs.keyboardTimeout = 240;
  cs.minutesAllowed = 999;
  cs.doorActive = true;
  // The call state is filled in before the line is opened or the visit is kept local.
  if (options.remote) {
    cs.connectText = "38400";
    cs.comPort = 1;
    visit_->OpenLine();
  } else {
    cs.connectText = "LOCAL";
    visit_->StayLocal();
  }
}

platform::SteadyTime TestVisit::After(double seconds) const {
  // Fractions below a millisecond are cut off: 1.5 gives 1500 ms, while 0.0004 gives the start
  // itself.
  return start_ + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

std::string TestVisit::Row(int row) const {
  return visit_->model().RowText(row);
}

door::VisitEnd TestVisit::RunToEnd(const std::function<void()>& body) {
  // The ending is returned by RunUntilEnd first and then handed to FinishVisit, so the closing
  // steps have run by the time a test looks at the result.
  const door::VisitEnd how = door::RunUntilEnd(*visit_, body);
  door::FinishVisit(*visit_, how);
  return how;
}

}  // namespace bourse::testing
