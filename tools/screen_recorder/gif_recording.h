// An animated GIF written frame by frame while the screen is recorded. Every frame is mapped to
// one fixed global palette (6 x 7 x 6 levels), only the rectangle that changed since the last
// frame is stored (the earlier frame stays below it), and an unchanged frame only lengthens the
// display time of the frame before it: a recording of a quiet screen stays small. The file is
// written under a temporary name and gets its final name when the recording is finished.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

namespace torqwin::tools {

class GifRecording {
 public:
  GifRecording() = default;
  ~GifRecording();
  GifRecording(const GifRecording&) = delete;
  GifRecording& operator=(const GifRecording&) = delete;

  // Starts the file `path` (written as `path` + ".part" until Finish) for frames of
  // `width` x `height`. False with `error` set when the file cannot be made.
  bool Open(const std::string& path, int width, int height, std::string* error);
  // One frame of 0xAARRGGBB pixels, `stride` pixels per row, shown for `delayCs` hundredths of
  // a second. Frames of another size are cut or padded to the recording's size.
  bool AddFrame(const uint32_t* pixels, int stride, int width, int height, int delayCs);
  // Writes the last frame and the end of the file, then renames it. A recording without frames
  // leaves no file.
  bool Finish(std::string* error);
  bool isOpen() const { return gif_ != nullptr; }
  int framesWritten() const { return framesWritten_; }

  // The palette index of a colour.
  static uint8_t ColourIndex(uint32_t argb);

 private:
  bool flushPending();
  void close();

  GifFileType* gif_ = nullptr;
  std::string path_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> current_;  // the picture shown after the pending frame
  std::vector<uint8_t> shown_;    // the picture shown after the last written frame
  bool pending_ = false;
  int pendingDelay_ = 0;
  int framesWritten_ = 0;
};

}  // namespace torqwin::tools
