// HMAC-SHA256 through libsodium.
#include "game/league/packet_signature.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace bourse::league {
namespace {

using Mac = std::array<unsigned char, crypto_auth_hmacsha256_BYTES>;

void EnsureSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

Mac MacOf(std::string_view key, std::string_view bytes) {
  EnsureSodium();
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                              key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()),
                                bytes.size());
  Mac mac{};
  crypto_auth_hmacsha256_final(&state, mac.data());
  sodium_memzero(&state, sizeof state);
  return mac;
}

std::string Hex(const unsigned char* bytes, size_t size) {
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

}  // namespace

std::string SignBytes(std::string_view key, std::string_view bytes) {
  const Mac mac = MacOf(key, bytes);
  return Hex(mac.data(), mac.size());
}

bool SignatureMatches(std::string_view key, std::string_view bytes, std::string_view hex) {
  Mac given{};
  size_t length = 0;
  if (hex.size() != given.size() * 2) return false;
  for (char c : hex) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  EnsureSodium();
  if (sodium_hex2bin(given.data(), given.size(), hex.data(), hex.size(), nullptr, &length,
                     nullptr) != 0 ||
      length != given.size()) {
    return false;
  }
  const Mac mac = MacOf(key, bytes);
  return sodium_memcmp(mac.data(), given.data(), mac.size()) == 0;
}

std::string NewLeagueKey() {
  EnsureSodium();
  std::array<unsigned char, 32> key{};
  randombytes_buf(key.data(), key.size());
  std::string hex = Hex(key.data(), key.size());
  sodium_memzero(key.data(), key.size());
  return hex;
}

}  // namespace bourse::league
