// The sysop's screen: shows the model's changes on the terminal and the mirror, if any.
#include "platform/local_screen.h"

namespace bourse::platform {

void LocalScreen::Present() {
  const int bells = model_.TakeBells();
  if (renderer_) renderer_->Draw(model_, bells);
  if (mirror_) mirror_->Show(model_, bells);
}

}  // namespace bourse::platform
