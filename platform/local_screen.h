// The sysop's screen: the model that is the truth of what it shows, and the
// renderer that shows it on a terminal when there is one.
#pragma once

#include <memory>
#include <string_view>

#include "platform/screen_model.h"
#include "platform/terminal.h"

namespace bourse::platform {

class LocalScreen {
 public:
  LocalScreen() = default;  // in memory only
  explicit LocalScreen(std::unique_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {}

  ScreenModel& model() { return model_; }
  const ScreenModel& model() const { return model_; }
  void Write(std::string_view bytes) { model_.Write(bytes); }
  // Shows what changed on the terminal (called before every wait).
  void Present();
  bool HasTerminal() const { return renderer_ != nullptr; }
  Renderer* renderer() { return renderer_.get(); }
  // Shows the screen on a terminal from now on (the next Present draws it
  // all), or on none.
  void AttachRenderer(std::unique_ptr<Renderer> renderer) { renderer_ = std::move(renderer); }
  void DetachRenderer() { renderer_.reset(); }

 private:
  ScreenModel model_;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace bourse::platform
