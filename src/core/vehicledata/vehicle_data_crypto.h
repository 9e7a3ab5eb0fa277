// The ciphers of the vehicle data formats: the Rijndael-256 header block of database files
// (libmcrypt), the byte scrambling of database texts, and the AES-128 blocks of packed files
// (OpenSSL). Cipher states are prepared on first use and kept for the process; the calls are
// serialised internally, so they may come from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace torqwin::core::vehicledata {

inline constexpr size_t kDbHeaderSize = 32;

// Deciphers / enciphers one 32-byte database header block in place. False when the cipher is
// not available.
bool DecipherDbHeader(std::span<uint8_t, kDbHeaderSize> block);
bool EncipherDbHeader(std::span<uint8_t, kDbHeaderSize> block);

// Unscrambles / scrambles one database string in place (positions count from 0 per string).
void UnscrambleDbText(std::span<uint8_t> bytes);
void ScrambleDbText(std::span<uint8_t> bytes);

// Deciphers / enciphers whole 16-byte blocks, each block by itself, with the packed-file key.
// `in` and `out` have the same length, a multiple of 16. False on a cipher failure.
bool DecryptPackedBlocks(std::span<const uint8_t> in, std::span<uint8_t> out);
bool EncryptPackedBlocks(std::span<const uint8_t> in, std::span<uint8_t> out);

}  // namespace torqwin::core::vehicledata
