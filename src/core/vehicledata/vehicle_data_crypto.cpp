/*
 * Converts vehicle data between its stored and plain forms, each pair of public calls sharing one
 * routine or mirroring the other's steps. Header and packed-file blocks go through library cipher
 * states that are built on first use and kept. Both paths hold the same mutex while they fetch and
 * use a state. The text functions need no state or lock, since they work on the caller's bytes and
 * a constant key.
 */
#include "core/vehicledata/vehicle_data_crypto.h"

#include <algorithm>
#include <climits>
#include <mcrypt.h>
#include <mutex>
#include <openssl/evp.h>

#include "core/vehicledata/vehicle_data_constants.h"

namespace torqwin::core::vehicledata {
namespace {

std::mutex g_cipherMutex;

// One libmcrypt handle for the process: Rijndael with a 256-bit block in ECB mode, which with a
// single block is the plain block decryption.
MCRYPT HeaderCipher() {
  // The initialiser runs once, so a failed open or key setup is kept too and every later header
  // call returns false.
  static MCRYPT td = []() -> MCRYPT {
    char algorithm[] = "rijndael-256";
    char mode[] = "ecb";
    MCRYPT h = mcrypt_module_open(algorithm, nullptr, mode, nullptr);
    if (h == MCRYPT_FAILED) return MCRYPT_FAILED;
    char key[32];
    for (size_t i = 0; i < 32; ++i) key[i] = kDbHeaderKey[i];
    if (mcrypt_generic_init(h, key, 32, nullptr) < 0) {
      mcrypt_module_close(h);
      return MCRYPT_FAILED;
    }
    return h;
  }();
  return td;
}

// AES-128 in ECB mode without padding: every 16-byte block on its own, which equals CBC with an
// all-zero initialisation vector applied to one block at a time.
EVP_CIPHER_CTX* AesContext(bool encrypt) {
  auto make = [](int enc) -> EVP_CIPHER_CTX* {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return nullptr;
    // With padding on, OpenSSL would hold back the last block when deciphering, and the length
    // check in AesBlocks would fail.
    if (EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kPackedAesKey.data(), nullptr, enc) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx, 0) != 1) {
      EVP_CIPHER_CTX_free(ctx);
      return nullptr;
    }
    return ctx;
  };
  static EVP_CIPHER_CTX* dec = make(0);
  static EVP_CIPHER_CTX* enc = make(1);
  return encrypt ? enc : dec;
}

bool HeaderBlock(std::span<uint8_t, kDbHeaderSize> block, bool encrypt) {
  std::lock_guard lock(g_cipherMutex);
  MCRYPT td = HeaderCipher();
  if (td == MCRYPT_FAILED) return false;
  const int rc = encrypt ? mcrypt_generic(td, block.data(), static_cast<int>(block.size()))
                         : mdecrypt_generic(td, block.data(), static_cast<int>(block.size()));
  return rc == 0;
}

// Empty input succeeds before any cipher is needed. After a failure, `out` may already hold
// earlier chunks.
bool AesBlocks(std::span<const uint8_t> in, std::span<uint8_t> out, bool encrypt) {
  if (in.size() != out.size() || in.size() % 16 != 0) return false;
  if (in.empty()) return true;
  std::lock_guard lock(g_cipherMutex);
  EVP_CIPHER_CTX* ctx = AesContext(encrypt);
  if (!ctx) return false;
  size_t done = 0;
  while (done < in.size()) {
    // The OpenSSL length is an int, so a chunk is at most 2147483632 bytes, the largest multiple
    // of 16 that fits; no block is split between calls.
    const size_t chunk = std::min<size_t>(in.size() - done, static_cast<size_t>(INT_MAX) & ~size_t{15});
    int outLen = 0;
    if (EVP_CipherUpdate(ctx, out.data() + done, &outLen, in.data() + done, static_cast<int>(chunk)) != 1 ||
        static_cast<size_t>(outLen) != chunk)
      return false;
    done += chunk;
  }
  return true;
}

// Its own inverse: 0x3A gives 0xA3 and back.
uint8_t SwapNibbles(uint8_t b) { return static_cast<uint8_t>((b << 4) | (b >> 4)); }

}  // namespace

bool DecipherDbHeader(std::span<uint8_t, kDbHeaderSize> block) { return HeaderBlock(block, false); }
bool EncipherDbHeader(std::span<uint8_t, kDbHeaderSize> block) { return HeaderBlock(block, true); }

void UnscrambleDbText(std::span<uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t x = bytes[i] ^ static_cast<uint8_t>(kDbTextKey[i % kDbTextKey.size()]);
    bytes[i] = static_cast<uint8_t>(~SwapNibbles(x));
  }
}

// Runs the steps of UnscrambleDbText in reverse order. With a key byte of 0x0F, plain 0x5C becomes
// 0xA3, then 0x3A, then 0x35.
void ScrambleDbText(std::span<uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t x = SwapNibbles(static_cast<uint8_t>(~bytes[i]));
    bytes[i] = x ^ static_cast<uint8_t>(kDbTextKey[i % kDbTextKey.size()]);
  }
}

bool DecryptPackedBlocks(std::span<const uint8_t> in, std::span<uint8_t> out) { return AesBlocks(in, out, false); }
bool EncryptPackedBlocks(std::span<const uint8_t> in, std::span<uint8_t> out) { return AesBlocks(in, out, true); }

}  // namespace torqwin::core::vehicledata
