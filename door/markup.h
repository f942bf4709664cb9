// The colour markup of texts shown through Display: pairs of marker
// characters colour the text between them, a "*" before the first marker
// takes the dark shade and a "%" makes the span blink.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bourse::door {

// The ten-byte colour prefix ESC [ fg-code bg-code for PC colours; with
// colour off every prefix is bright white on black.
std::string ColourPrefix(int fg, int bg, bool colour);
// The same prefix in its blinking form (two prefixes for bright colours).
std::string BlinkingPrefix(int fg, int bg, bool colour);
// The foreground and background codes of a prefix ("[1;33;" and "40m").
struct ColourCodePair {
  std::string fg;
  std::string bg;
};
ColourCodePair ColourCodes(int fg, int bg, bool colour);

bool IsMarker(char c);

// The PC text attribute of a colour pair; foregrounds of 16 and above blink.
uint8_t MakeAttribute(int fg, int bg);

// A text with its markup worked out: `full` is the coloured form (starting
// with the base colour's prefix), `plain` what the caller sees without colour.
struct MarkedText {
  std::string full;
  std::string plain;
};
// expand false leaves the markers in place (the echo of typed characters).
MarkedText ExpandMarkup(std::string_view text, int fg, int bg, bool blink, bool colour,
                        bool expand);

}  // namespace bourse::door
