/*
 * Decides whether a package on disk carries a valid Ed25519 signature by a key given as
 * hexadecimal text. The checks run in a fixed order: key, signature file, package, then OpenSSL.
 * The first that fails ends the check with its own reason. The cheap ones come first, so a
 * malformed key or a signature of the wrong length is refused before the package is loaded.
 */
#include "core/online/package_signature.h"

#include <cctype>
#include <memory>
#include <openssl/evp.h>

#include "platform/paths.h"

namespace torqwin::core {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<PublicKey> ParsePublicKeyHex(std::string_view hex) {
  while (!hex.empty() && std::isspace(static_cast<unsigned char>(hex.front()))) hex.remove_prefix(1);
  while (!hex.empty() && std::isspace(static_cast<unsigned char>(hex.back()))) hex.remove_suffix(1);
  if (hex.size() != 64) return std::nullopt;
  PublicKey key{};
  for (size_t i = 0; i < key.size(); ++i) {
    const int high = HexDigit(hex[2 * i]);
    const int low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Two digits make one byte, the first being the high half: "3f" gives 3 * 16 + 15 = 63.
    key[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return key;
}

bool VerifyPackageSignature(const std::string& packagePath, const std::string& signaturePath,
                            std::string_view publicKeyHex, std::string* error) {
  // `error` may be null; the reason is then dropped and only false is returned.
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const std::optional<PublicKey> key = ParsePublicKeyHex(publicKeyHex);
  if (!key) return fail("the PUBKEY setting is not 64 hexadecimal digits");
  std::string signature;
  if (!platform::ReadWholeFile(signaturePath, signature)) return fail("no signature beside the package");
  if (signature.size() != 64) return fail("the signature is not 64 bytes long");
  // Ed25519 signs the whole message at once (no digest to stream), so the package is read whole;
  // its size is bounded by the transfer limit.
  std::string package;
  if (!platform::ReadWholeFile(packagePath, package)) return fail("cannot read the package");

  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()), &EVP_PKEY_free);
  if (!pkey) return fail("the public key is not usable");
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // The digest argument stays null because Ed25519 does its own hashing.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
    return fail("cannot start the signature check");
  const int verified =
      EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                       reinterpret_cast<const unsigned char*>(package.data()), package.size());
  // OpenSSL answers 1 for a match, 0 for a mismatch and possibly a negative value for other
  // errors, so anything but 1 is refused.
  if (verified != 1) return fail("the signature does not match the package");
  return true;
}

}  // namespace torqwin::core
