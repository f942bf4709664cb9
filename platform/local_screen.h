// The sysop's screen: the model that is the truth of what it shows, the
// renderer that shows it on a terminal when there is one, and a mirror that
// shows it elsewhere too (a watcher attached from another terminal).
#pragma once

#include <memory>
#include <string_view>

#include "platform/screen_model.h"
#include "platform/terminal.h"

namespace bourse::platform {

// Is shown the screen at every Present, after the terminal.
class ScreenMirror {
 public:
  virtual ~ScreenMirror() = default;
  virtual void Show(const ScreenModel& model, int bells) = 0;
};

class LocalScreen {
 public:
  LocalScreen() = default;  // in memory only, until a renderer is attached

  ScreenModel& model() { return model_; }
  const ScreenModel& model() const { return model_; }
  void Write(std::string_view bytes) { model_.Write(bytes); }
  // Shows what changed on the terminal and the mirror (called before every wait).
  void Present();
  Renderer* renderer() { return renderer_.get(); }
  // The mirror shown from now on (nullptr: none); it must outlive its place here.
  void SetMirror(ScreenMirror* mirror) { mirror_ = mirror; }
  // Shows the screen on a terminal from now on (the next Present draws it
  // all), or on none.
  void AttachRenderer(std::unique_ptr<Renderer> renderer) { renderer_ = std::move(renderer); }
  std::unique_ptr<Renderer> DetachRenderer() { return std::move(renderer_); }

 private:
  ScreenModel model_;
  std::unique_ptr<Renderer> renderer_;
  ScreenMirror* mirror_ = nullptr;
};

}  // namespace bourse::platform
