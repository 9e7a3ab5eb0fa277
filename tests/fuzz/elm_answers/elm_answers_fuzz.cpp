// Adapter answers on arbitrary bytes: the first byte picks the framing and the service the
// parser expects, the rest is the adapter's text. Every frame it gives back must start with
// that service, and every decoder of the program reads those frames without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "elm327.h"
#include "obd_data.h"

using namespace torqwin::obd;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr Framing kFramings[] = {Framing::Can11, Framing::Can29, Framing::Legacy};
  static constexpr uint8_t kServices[] = {0x41, 0x42, 0x43, 0x47, 0x4A, 0x44, 0x49};
  const Framing framing = kFramings[data[0] % 3];
  const uint8_t service = kServices[(data[0] / 3) % 7];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const ElmResult r = ParseObdAnswer(text, framing, service);
  if ((r.status == ElmStatus::Ok) == r.ecus.empty()) std::abort();
  const bool can = framing != Framing::Legacy;
  for (const EcuAnswer& e : r.ecus) {
    if (e.frames.empty()) std::abort();
    for (const auto& f : e.frames) {
      if (f.empty() || f[0] != service) std::abort();
      (void)DtcsOfFrame(f, can);
      if (f.size() >= 2) (void)DecodePid(f[1], std::span(f).subspan(2));
      if (f.size() >= 2) (void)DecodeReadiness(std::span(f).subspan(2));
    }
    (void)VehicleText(e.frames, can);
    (void)CalibrationIds(e.frames, can);
    (void)VerificationNumbers(e.frames, can);
  }
  (void)StatusOfWords(text);
  return 0;
}
