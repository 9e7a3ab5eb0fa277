/*
 * Stores the position and texts of a progress request, then answers it at once with the key
 * pending from before.
 */
#include "core/screens/progress_model.h"

#include "core/screens/screen_items.h"

namespace torqwin::core {

void ProgressModel::LoadRequest() {
  answer_.Arm();
  ByteReader reader(PayloadSpan(answer_.Buffer()), kAnswerPayloadOffset);
  position_ = reader.ReadU8().value_or(0);
  const auto message = reader.ReadCString();
  const std::string text = message ? DecodeWith(decoder_, *message) : std::string();
  messageChanged_ = text != message_;
  if (messageChanged_) message_ = text;
  const auto title = reader.ReadCString();
  title_ = title ? DecodeWith(decoder_, *title) : std::string();
  // The key is reset only after sending, so one Cancel gives 2 once, then 255 again.
  answer_.SendByte(pending_);
  pending_ = kProgressKeyNone;
}

}  // namespace torqwin::core
