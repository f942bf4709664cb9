// The top-ten list file's name.
#include "game/data/top_ten_file.h"

#include "platform/text.h"

namespace bourse::game {

std::string TopTenFileName(std::string_view baseName) {
  return platform::Trim(baseName) + kTopTenExtension;
}

}  // namespace bourse::game
