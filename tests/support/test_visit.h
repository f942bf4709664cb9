// A visit built in memory: a fake clock, a scripted keyboard, an in-memory
// caller's line and a waiter that moves the fake clock to the next scripted
// event or deadline, so timed behaviour runs instantly in tests.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "door/visit.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/link.h"

namespace bourse::testing {

// Keys that become available at given moments of the fake clock.
class ScriptedKeyboard final : public platform::Keyboard {
 public:
  explicit ScriptedKeyboard(const platform::FakeClock& clock) : clock_(clock) {}
  void At(platform::SteadyTime when, platform::KeyText key) { keys_.push_back({when, key}); }
  platform::KeyText ReadKey() override;
  std::optional<platform::SteadyTime> NextArrival() const;

 private:
  struct Timed {
    platform::SteadyTime when;
    platform::KeyText key;
  };
  const platform::FakeClock& clock_;
  std::deque<Timed> keys_;
};

// Bytes the caller types at given moments, fed into a MemoryLink.
class ScriptedCaller {
 public:
  void At(platform::SteadyTime when, std::string bytes) { events_.push_back({when, bytes}); }
  void Deliver(platform::SteadyTime now, platform::MemoryLink& link);
  std::optional<platform::SteadyTime> NextArrival() const;

 private:
  struct Timed {
    platform::SteadyTime when;
    std::string bytes;
  };
  std::deque<Timed> events_;
};

// Moves the fake clock to the earlier of the deadline and the next scripted
// arrival; fails the test when a wait would never end.
class ScriptedWaiter final : public platform::Waiter {
 public:
  ScriptedWaiter(platform::FakeClock& clock, ScriptedKeyboard& keys, ScriptedCaller& caller,
                 platform::MemoryLink& link)
      : clock_(clock), keys_(keys), caller_(caller), link_(link) {}
  void WaitUntil(platform::SteadyTime deadline) override;
  int waits() const { return waits_; }

 private:
  platform::FakeClock& clock_;
  ScriptedKeyboard& keys_;
  ScriptedCaller& caller_;
  platform::MemoryLink& link_;
  int waits_ = 0;
};

struct TestVisitOptions {
  platform::LocalTime start{2026, 12, 20, 14, 5, 9, 0, 0};
  bool remote = false;  // a remote caller on the in-memory line
  std::vector<std::string> args{"LOCAL"};
};

// Owns a Visit and keeps handles on its fakes.
class TestVisit {
 public:
  explicit TestVisit(const TestVisitOptions& options = {});
  door::Visit& v() { return *visit_; }
  platform::FakeClock& clock() { return *clock_; }
  platform::MemoryLink& link() { return *link_; }
  ScriptedKeyboard& keys() { return *keys_; }
  ScriptedCaller& caller() { return caller_; }
  ScriptedWaiter& waiter() { return *waiter_; }

  // A moment relative to the visit's start.
  platform::SteadyTime After(double seconds) const;
  // Keys and caller bytes at a moment after the start.
  void KeyAt(double seconds, platform::KeyText key) { keys_->At(After(seconds), std::move(key)); }
  void TypeAt(double seconds, std::string bytes) { caller_.At(After(seconds), std::move(bytes)); }
  // The rows of the sysop's screen as text.
  std::string Row(int row) const;
  // Runs body as the program runs a visit: to its end, which is then carried
  // out (the farewell, the write-back); gives how it ended.
  door::VisitEnd RunToEnd(const std::function<void()>& body);

 private:
  platform::SteadyTime start_;
  platform::FakeClock* clock_ = nullptr;
  platform::MemoryLink* link_ = nullptr;
  ScriptedKeyboard* keys_ = nullptr;
  ScriptedCaller caller_;
  ScriptedWaiter* waiter_ = nullptr;
  std::unique_ptr<door::Visit> visit_;
};

}  // namespace bourse::testing
