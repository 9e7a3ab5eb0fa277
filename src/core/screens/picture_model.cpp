/*
 * Reads a picture request into buttons, a file name, a title and marker points, then turns a
 * button press or a point hit into a one-byte answer. LoadRequest arms the answer first, and the
 * press and click methods act only while it is open. Button values and point answers share that
 * byte, with the top bit marking a point.
 */
#include "core/screens/picture_model.h"

#include <algorithm>
#include <cstdlib>

#include "core/common/byte_cursor.h"
#include "core/screens/request_text.h"
#include "core/vehicledata/vehicle_db_file.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

constexpr size_t kOffsetTypeWord = 4;
constexpr uint16_t kTypeMask = 0xFF3F;

}  // namespace

PictureModel::PictureModel(IScreenChannel& channel, TextDecoder decoder)
    : answer_(channel), decoder_(std::move(decoder)) {}

void PictureModel::LoadRequest() {
  answer_.Arm();
  ByteReader reader(PayloadSpan(answer_.Buffer()), kOffsetTypeWord);
  const uint16_t word = reader.ReadU16be().value_or(0);
  // Removes the Print and Help bits: word 0x00C3 gives type 3 with both extra buttons.
  type_ = word & kTypeMask;
  // Types with buttons of their own set the slots as the message screen does; every other
  // type, 9 included, keeps the slots of the previous request.
  const int used = SetMessageTypeSlots(slots_, type_);
  // When the slots are kept, printSlot_ and helpSlot_ stay too, so they still match them.
  if (used >= 0) {
    for (MsgSlot& s : slots_) s.enabled = true;
    AddMessageExtraSlots(slots_, word, used, printSlot_, helpSlot_);
  }

  const auto name = reader.AtEnd() ? std::nullopt : reader.ReadCString();
  fileName_ = name ? DecodeText(decoder_, *name) : std::string();
  fileNameSafe_ = vehicledata::IsSafeTableName(fileName_);
  title_ = ReadRequestText(reader, decoder_);

  points_.clear();
  const int count = std::min<int>(reader.ReadU8().value_or(0), kPictureMaxPoints);
  for (int i = 0; i < count; ++i) {
    const auto x = reader.ReadU16be();
    const auto y = reader.ReadU16be();
    // A point cut short is dropped; the complete ones before it stay.
    if (!x || !y) break;
    points_.push_back({*x, *y});
  }
  blinking_ = true;
  if (type_ == 0) answer_.SendByte(0);
}

std::string PictureModel::PicturePath(const std::string& dataDirectory) const {
  if (!fileNameSafe_) return {};
  return platform::ResolvePath(fileName_, dataDirectory);
}

MessageModel::PressResult PictureModel::PressSlot(int slot) {
  if (slot < 0 || slot >= kMessageSlots) return MessageModel::PressResult::None;
  const MsgSlot& s = slots_[static_cast<size_t>(slot)];
  if (!s.shown || !s.enabled || !answer_.Open()) return MessageModel::PressResult::None;
  if (s.value != 0) {
    return answer_.SendByte(s.value) ? MessageModel::PressResult::Answered : MessageModel::PressResult::None;
  }
  // Help and Print send nothing, so the request stays open for a real answer.
  if (slot == helpSlot_) return MessageModel::PressResult::Help;
  if (slot == printSlot_) return MessageModel::PressResult::Print;
  return MessageModel::PressResult::None;
}

int PictureModel::ChoosePoint(int index) {
  if (!answer_.Open() || index < 0 || index >= static_cast<int>(points_.size())) return -1;
  // Index 3 answers 0x83. At most ten points are loaded, so an index never reaches the top bit.
  answer_.SendByte(static_cast<uint8_t>(kPicturePointBit | index));
  return index;
}

int PictureModel::ClickAt(int x, int y, int width, int height) {
  if (!answer_.Open()) return -1;
  for (size_t i = 0; i < points_.size(); ++i) {
    // The stored value is scaled to the current area: x = 25 in a width of 640 is pixel 160, hit
    // from 155 to 165. Where points overlap, the lowest index wins.
    const int px = ToPixels(points_[i].x, width);
    const int py = ToPixels(points_[i].y, height);
    if (std::abs(px - x) <= kPictureHitPixels && std::abs(py - y) <= kPictureHitPixels) {
      answer_.SendByte(static_cast<uint8_t>(kPicturePointBit | i));
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace torqwin::core
