// The checks of the fuzz targets: a broken property aborts the run with the
// property's text, in release builds as in sanitizer builds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace bourse::fuzz {

// Each property's text is its own, so the text alone tells which one broke.
inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// No byte of the text is a control byte (below 32, or DEL).
inline bool Printable(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) return false;
  }
  return true;
}

inline std::string_view BytesOf(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace bourse::fuzz
