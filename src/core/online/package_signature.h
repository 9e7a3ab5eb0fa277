// Detached Ed25519 signatures of the packages the software server hands out: the raw 64-byte
// signature of the package's bytes, fetched from the package's address + ".sig", checked with
// OpenSSL against the key of "COMMON\SERVER" / "PUBKEY" (the raw 32-byte public key as 64
// hexadecimal digits) before anything of the package is unpacked.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace torqwin::core {

// What the user is told when a package is refused for its signature.
inline constexpr const char* kTextBadSignature = "The package signature is not valid";

using PublicKey = std::array<unsigned char, 32>;

// The key of 64 hexadecimal digits (either case, surrounding blanks ignored); nothing otherwise.
std::optional<PublicKey> ParsePublicKeyHex(std::string_view hex);

// True when `signaturePath` holds exactly a valid Ed25519 signature of the bytes of `packagePath`
// by `publicKeyHex`. False with `error` (for the log) for a missing or unreadable file, a
// signature of another length, a malformed key or a signature that does not verify.
bool VerifyPackageSignature(const std::string& packagePath, const std::string& signaturePath,
                            std::string_view publicKeyHex, std::string* error = nullptr);

}  // namespace torqwin::core
