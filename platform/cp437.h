// The PC character set (code page 437) and Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bourse::platform {

// The Unicode code point of a CP437 byte (0-31 as the PC's glyphs).
char32_t Cp437ToUnicode(uint8_t byte);
// The UTF-8 text of a CP437 byte.
std::string Cp437ToUtf8(uint8_t byte);
// CP437 bytes to UTF-8 text; bytes below 32 stay as they are.
std::string Cp437StringToUtf8(std::string_view bytes);
// CP437 text as a terminal may be sent it: bytes above 127 as UTF-8 on a
// UTF-8 terminal and as '?' on others, control bytes always as '?'.
std::string Cp437ForTerminal(std::string_view bytes, bool utf8);

}  // namespace bourse::platform
