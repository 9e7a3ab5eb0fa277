/*
 * Answers a request from the screen's table row alone: LoadRequest logs it, arms the answer and
 * sends the bytes WriteLeaveAnswer lays out.
 */
#include "core/screens/placeholder_model.h"

#include "core/log/comm_log.h"

namespace torqwin::core {

namespace {
constexpr size_t kOffsetRequestCode = 2;
}  // namespace

PlaceholderModel::PlaceholderModel(IScreenChannel& channel, const ScreenRow& row) : answer_(channel), row_(row) {}

void PlaceholderModel::WriteLeaveAnswer(ByteWriter& w, const LeaveAnswer& leave) {
  w.Seek(0);
  w.WriteU16be(leave.length);
  w.Seek(kAnswerPayloadOffset);
  w.WriteU8(leave.value);
  // Clears the bytes after the value up to the declared length: length 8 zeroes bytes 5 to 7,
  // length 5 none.
  for (size_t i = kAnswerPayloadOffset + 1; i < leave.length; ++i) w.WriteU8(0);
}

bool PlaceholderModel::LoadRequest() {
  const std::span<uint8_t> buffer = answer_.Buffer();
  // A leave length of 0 means there is no answer to give; the buffer must also reach the request
  // code.
  if (row_.leave.length == 0 || buffer.size() <= kOffsetRequestCode) return false;
  lastCode_ = buffer[kOffsetRequestCode];
  logLine_ = "request " + std::to_string(lastCode_) + " asked for screen " + std::to_string(row_.id) + " (" +
             std::string(row_.className) + "), which this version cannot show yet; answered " +
             std::to_string(row_.leave.value);
  WriteCommLog(logLine_);
  answer_.Arm();
  const LeaveAnswer leave = row_.leave;
  return answer_.Send([leave](ByteWriter& w) { WriteLeaveAnswer(w, leave); });
}

}  // namespace torqwin::core
