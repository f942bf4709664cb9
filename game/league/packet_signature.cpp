// HMAC-SHA256 through libsodium, loaded the first time a signature is made
// or checked: a visit that signs nothing does not load it at its start.
#include "game/league/packet_signature.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

#include "platform/shared_library.h"

namespace bourse::league {
namespace {

using Mac = std::array<unsigned char, crypto_auth_hmacsha256_BYTES>;

// The functions of libsodium used here, typed as its header declares them.
struct Sodium {
  // Must stay the first member: members are initialised in order, and each lookup below needs the
  // library already loaded.
  platform::SharedLibrary library{BOURSE_SODIUM_LIBRARY};
  decltype(sodium_init)* init = library.Find<decltype(sodium_init)>("sodium_init");
  decltype(crypto_auth_hmacsha256_init)* macInit =
      library.Find<decltype(crypto_auth_hmacsha256_init)>("crypto_auth_hmacsha256_init");
  decltype(crypto_auth_hmacsha256_update)* macUpdate =
      library.Find<decltype(crypto_auth_hmacsha256_update)>("crypto_auth_hmacsha256_update");
  decltype(crypto_auth_hmacsha256_final)* macFinal =
      library.Find<decltype(crypto_auth_hmacsha256_final)>("crypto_auth_hmacsha256_final");
  decltype(sodium_memzero)* memzero = library.Find<decltype(sodium_memzero)>("sodium_memzero");
  decltype(sodium_memcmp)* memcmp = library.Find<decltype(sodium_memcmp)>("sodium_memcmp");
  decltype(sodium_bin2hex)* bin2hex = library.Find<decltype(sodium_bin2hex)>("sodium_bin2hex");
  decltype(sodium_hex2bin)* hex2bin = library.Find<decltype(sodium_hex2bin)>("sodium_hex2bin");
  decltype(randombytes_buf)* random = library.Find<decltype(randombytes_buf)>("randombytes_buf");

  Sodium() {
    // Runs after all the lookups. sodium_init returns 1 when the library was started before, so
    // only a negative result is a failure.
    if (init() < 0) throw std::runtime_error("libsodium cannot start");
  }
};

// Loaded once and kept to the end; a load that failed is tried again at the
// next call.
const Sodium& LoadedSodium() {
  static const Sodium loaded;
  return loaded;
}

Mac MacOf(const Sodium& sodium, std::string_view key, std::string_view bytes) {
  crypto_auth_hmacsha256_state state;
  // The calls in three steps take a key of any length, where libsodium's single call wants exactly
  // 32 bytes. The key's characters are used as they stand, without decoding hex.
  sodium.macInit(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  sodium.macUpdate(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  Mac mac{};
  sodium.macFinal(&state, mac.data());
  // The state is derived from the key, so it is wiped before its stack space is given up.
  sodium.memzero(&state, sizeof state);
  return mac;
}

std::string Hex(const Sodium& sodium, const unsigned char* bytes, size_t size) {
  // bin2hex also writes a closing NUL, so 32 bytes need room for 65 characters; the NUL is then
  // taken off to leave 64.
  std::string hex(size * 2 + 1, '\0');
  sodium.bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

}  // namespace

std::string SignBytes(std::string_view key, std::string_view bytes) {
  const Sodium& sodium = LoadedSodium();
  const Mac mac = MacOf(sodium, key, bytes);
  return Hex(sodium, mac.data(), mac.size());
}

bool SignatureMatches(std::string_view key, std::string_view bytes, std::string_view hex) {
  Mac given{};
  size_t length = 0;
  // Length and digits are checked before the library is needed, so a malformed signature is
  // refused without loading it.
  if (hex.size() != given.size() * 2) return false;
  for (char c : hex) {
    // hex2bin would take capitals too; refusing them leaves each signature a single spelling.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  const Sodium& sodium = LoadedSodium();
  // With no characters to ignore and no end pointer, hex2bin fails unless it can read the whole
  // text.
  if (sodium.hex2bin(given.data(), given.size(), hex.data(), hex.size(), nullptr, &length,
                     nullptr) != 0 ||
      length != given.size()) {
    return false;
  }
  const Mac mac = MacOf(sodium, key, bytes);
  // sodium_memcmp returns 0 for equal bytes and, unlike an ordinary comparison, does not stop at
  // the first difference.
  return sodium.memcmp(mac.data(), given.data(), mac.size()) == 0;
}

std::string NewLeagueKey() {
  const Sodium& sodium = LoadedSodium();
  std::array<unsigned char, 32> key{};
  sodium.random(key.data(), key.size());
  std::string hex = Hex(sodium, key.data(), key.size());
  // Wipes the raw bytes only; the returned text is the key, and its 64 characters are well above
  // kShortestKey.
  sodium.memzero(key.data(), key.size());
  return hex;
}

}  // namespace bourse::league
