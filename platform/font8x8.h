// An 8 x 8 font of our own drawing for codes 32 to 127; other codes are blank.
#pragma once

#include <array>
#include <cstdint>

namespace bourse::platform {

// Row r (0 top) of the glyph for code c; bit 7 is the leftmost pixel.
using Glyph = std::array<uint8_t, 8>;
const Glyph& Font8x8(uint8_t code);

}  // namespace bourse::platform
