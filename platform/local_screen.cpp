// The sysop's screen: shows the model's changes on the terminal, if any.
#include "platform/local_screen.h"

namespace bourse::platform {

void LocalScreen::Present() {
  if (renderer_) renderer_->Draw(model_, model_.TakeBells());
}

}  // namespace bourse::platform
