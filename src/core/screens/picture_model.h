// The picture screen (request 90): a picture from the vehicle data directory with up to ten
// blinking marker points and the answer buttons of the message screen. A slot press answers the
// slot's value, a click on a point answers 0x80 | its index; type 0 answers 0 at once.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/channel/screen_channel.h"
#include "core/screens/message_model.h"
#include "core/screens/screen_answer.h"

namespace torqwin::core {

inline constexpr uint32_t kTextPictureTitle = 0x10000280;  // "Display picture"
inline constexpr int kPictureMaxPoints = 10;
inline constexpr uint8_t kPicturePointBit = 0x80;
// A click hits a point within this many pixels in x and in y.
inline constexpr int kPictureHitPixels = 5;
// The white square drawn on a point while the blink phase is on: 10 x 10 pixels centred on it.
inline constexpr int kPictureMarkerHalf = 5;

// A marker point in hundredths of the picture area's width and height.
struct PicturePoint {
  uint16_t x = 0;
  uint16_t y = 0;
};

class PictureModel {
 public:
  PictureModel(IScreenChannel& channel, TextDecoder decoder);

  // Reads request 90; type 0 is answered (0) before this returns, once.
  void LoadRequest();
  // Commands 3012-3016 or 4000-4004 for slot k: a slot with a value answers it.
  MessageModel::PressResult PressSlot(int slot);
  // A click released at (x, y) in the area's pixels, the area being width x height: the first
  // point (in request order) within kPictureHitPixels in both x and y answers 0x80 | its index.
  // Returns the index, or -1 when no point was hit or nothing was answered.
  int ClickAt(int x, int y, int width, int height);
  // A point chosen by keyboard: answers 0x80 | index as its click does. Returns the index, or -1
  // for no such point or when nothing was answered.
  int ChoosePoint(int index);
  // Command 3001: the blinking stops; no answer.
  void Back() { blinking_ = false; }

  const MsgSlots& Slots() const { return slots_; }
  int MessageType() const { return type_; }
  int PrintSlot() const { return printSlot_; }
  int HelpSlot() const { return helpSlot_; }
  // The picture's file name as the request gives it, and whether it may be opened: a name that
  // is absolute, names a drive (":") or has a ".." component is refused.
  const std::string& FileName() const { return fileName_; }
  bool FileNameSafe() const { return fileNameSafe_; }
  // The picture's path below `dataDirectory`; empty when the name is refused or empty.
  std::string PicturePath(const std::string& dataDirectory) const;
  const std::string& Title() const { return title_; }
  const std::vector<PicturePoint>& Points() const { return points_; }
  // A point in the area's pixels (value x size / 100).
  static int ToPixels(uint16_t hundredths, int size) { return static_cast<int>(hundredths) * size / 100; }
  // Type 0 uses the whole width; other types leave room for the buttons.
  bool WideArea() const { return type_ == 0; }
  bool Blinking() const { return blinking_; }
  bool Open() const { return answer_.Open(); }

 private:
  ScreenAnswer answer_;
  TextDecoder decoder_;
  MsgSlots slots_{};
  int type_ = 0;
  int printSlot_ = -1;
  int helpSlot_ = -1;
  std::string fileName_;
  bool fileNameSafe_ = false;
  std::string title_;
  std::vector<PicturePoint> points_;
  bool blinking_ = false;
};

}  // namespace torqwin::core
