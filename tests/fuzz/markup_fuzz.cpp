// Fuzz target of the colour markup. The first byte chooses the colours (low
// four bits the foreground, the next three the background, the top bit
// blinking), the second the colour and expansion switches; the rest is the
// text. Unexpanded, the text follows its prefix untouched; expanded, a short
// printable text without prefix characters shows on the screen exactly as
// its plain form.
#include "door/markup.h"
#include "platform/screen_model.h"
#include "tests/fuzz/fuzz_check.h"

namespace bourse::fuzz {
namespace {

bool ShowsAsPlain(std::string_view text) {
  if (text.size() >= platform::ScreenModel::kCols) return false;
  for (char c : text) {
    if (c < 32 || c > 126 || c == '*' || c == '%') return false;
  }
  return true;
}

std::string Shown(std::string_view bytes) {
  platform::ScreenModel screen;
  screen.Write(bytes);
  return screen.RowBytes(1);
}

}  // namespace
}  // namespace bourse::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bourse::door;
  using bourse::fuzz::Check;
  if (size < 2) return 0;
  const int fg = data[0] & 0x0F, bg = (data[0] >> 4) & 0x07;
  const bool blink = data[0] & 0x80, colour = data[1] & 1, expand = data[1] & 2;
  const std::string_view text = bourse::fuzz::BytesOf(data + 2, size - 2);

  const MarkedText out = ExpandMarkup(text, fg, bg, blink, colour, expand);
  const std::string base = blink ? BlinkingPrefix(fg, bg, colour) : ColourPrefix(fg, bg, colour);
  Check(out.full.compare(0, base.size(), base) == 0, "the coloured form starts in the base colour");
  Check(out.plain.size() <= text.size(), "the plain form is no longer than the text");
  if (!expand) {
    Check(out.full == base + std::string(text), "unexpanded text follows its prefix untouched");
    return 0;
  }
  if (bourse::fuzz::ShowsAsPlain(text)) {
    Check(bourse::fuzz::Shown(out.full) == bourse::fuzz::Shown(out.plain),
          "the coloured form shows the plain form's characters");
  }
  return 0;
}
