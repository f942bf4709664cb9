// The visit object: owns the parts a visit runs on and the visit-wide state.
#include "door/visit.h"

#include "platform/text.h"

namespace bourse::door {

std::string CommandTextOf(const std::vector<std::string>& args) {
  std::string joined;
  for (const auto& a : args) {
    if (!joined.empty()) joined += ' ';
    joined += a;
  }
  return platform::Capitals(platform::TrimLeft(joined));
}

Visit::Visit(VisitParts parts) : parts_(std::move(parts)) {
  if (!parts_.clock) parts_.clock = std::make_unique<platform::SystemClock>();
  if (!parts_.link) parts_.link = std::make_unique<platform::NullLink>();
  if (!parts_.keyboard) parts_.keyboard = std::make_unique<platform::NoKeyboard>();
  if (!parts_.screen) parts_.screen = std::make_unique<platform::LocalScreen>();
  commandText_ = CommandTextOf(parts_.args);
}

int32_t Visit::SecondsOfDay() const {
  return platform::SecondsOfDay(Now());
}
std::string Visit::TimeText() const {
  return platform::TimeText(Now());
}
std::string Visit::DateText() const {
  return platform::DateText(Now());
}

void Visit::CheckCarrier() {
  if (carrierArmed && carrierHold == 0 && link().CarrierLostPending()) LoseCarrier();
}

void Visit::LoseCarrier() {
  carrierArmed = false;
  cs_.carrierLost = true;
  if (cs_.doorActive) End(VisitEnd::CarrierLost);
  cs_.localOnly = true;
  link().ClosePort();
}

void Visit::End(VisitEnd how) {
  throw VisitEnded(how);
}

void Visit::WaitUntil(platform::SteadyTime deadline) {
  screen().Present();
  if (parts_.waiter) parts_.waiter->WaitUntil(deadline);
  keyboard().Pump();
  link().Pump();
}

}  // namespace bourse::door
