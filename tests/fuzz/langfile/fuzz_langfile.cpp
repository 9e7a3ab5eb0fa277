// Language text files "SysString\STRRES.<code>": the parser must never read outside the file,
// and whatever it accepts must survive a write and a second parse unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/texts/language_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto items = torqwin::core::ParseLanguageFile(std::span<const uint8_t>(data, size));
  // Decoded texts are UTF-8 of at most 65535 bytes of UTF-16, so they always encode again; the
  // second parse gives back the same records.
  const auto bytes = torqwin::core::EncodeLanguageFile(items);
  if (!bytes) std::abort();
  const auto again =
      torqwin::core::ParseLanguageFile(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
  if (again != items) std::abort();
  return 0;
}
