/*
 * Turns screen pictures into palette indices and writes them to an animated GIF one picture late.
 * The delay is needed because a picture's display time is stored ahead of its pixels and is known
 * only once a different picture arrives. AddFrame therefore keeps the newest picture in
 * `current_`, and flushPending writes the part that differs from `shown_`, then makes the two
 * equal. Open must come first, and Finish writes the picture still waiting and gives the file its
 * final name. A null `gif_` means that no recording is running.
 */
#include "gif_recording.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gif_lib.h>
#include <system_error>

namespace torqwin::tools {

namespace {

// 6 * 7 * 6 gives 252 colours; the last 4 of the 256 palette entries stay black. The table has 256
// because giflib accepts only powers of two.
constexpr int kRedLevels = 6;
constexpr int kGreenLevels = 7;
constexpr int kBlueLevels = 6;
constexpr int kPaletteSize = 256;

// The nesting order, blue fastest and red slowest, must match the formula in ColourIndex. The
// caller frees the returned map.
ColorMapObject* MakePalette() {
  GifColorType colours[kPaletteSize] = {};
  int i = 0;
  for (int r = 0; r < kRedLevels; ++r) {
    for (int g = 0; g < kGreenLevels; ++g) {
      for (int b = 0; b < kBlueLevels; ++b, ++i) {
        colours[i].Red = static_cast<GifByteType>(r * 255 / (kRedLevels - 1));
        colours[i].Green = static_cast<GifByteType>(g * 255 / (kGreenLevels - 1));
        colours[i].Blue = static_cast<GifByteType>(b * 255 / (kBlueLevels - 1));
      }
    }
  }
  return GifMakeMapObject(kPaletteSize, colours);
}

// Rounds to the nearest level: with 6 levels, 127 gives (635 + 127) / 255 = 2 and 128 gives (640 +
// 127) / 255 = 3.
int Level(uint32_t component, int levels) {
  return static_cast<int>((component * static_cast<uint32_t>(levels - 1) + 127) / 255);
}

}  // namespace

// Alpha is ignored. 0xFFFF8000 has levels 5, 3 and 0, so its index is (5 * 7 + 3) * 6 + 0 = 228;
// white gives the highest index, 251.
uint8_t GifRecording::ColourIndex(uint32_t argb) {
  const int r = Level((argb >> 16) & 0xFF, kRedLevels);
  const int g = Level((argb >> 8) & 0xFF, kGreenLevels);
  const int b = Level(argb & 0xFF, kBlueLevels);
  return static_cast<uint8_t>((r * kGreenLevels + g) * kBlueLevels + b);
}

GifRecording::~GifRecording() { close(); }

// Ends the file without renaming it, so a recording dropped before Finish never gets its final
// name.
void GifRecording::close() {
  if (gif_ == nullptr) return;
  int error = 0;
  EGifCloseFile(gif_, &error);
  gif_ = nullptr;
}

bool GifRecording::Open(const std::string& path, int width, int height, std::string* error) {
  close();
  // GIF stores width and height in 16 bits each.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
    if (error) *error = "the screen size cannot be recorded";
    return false;
  }
  int code = 0;
  gif_ = EGifOpenFileName((path + ".part").c_str(), false, &code);
  if (gif_ == nullptr) {
    if (error) *error = std::string("cannot write ") + path + ".part: " + GifErrorString(code);
    return false;
  }
  path_ = path;
  width_ = width;
  height_ = height;
  // Selects GIF89a, the version that has the extension blocks used for looping and frame times.
  EGifSetGifVersion(gif_, true);
  ColorMapObject* palette = MakePalette();
  bool ok = EGifPutScreenDesc(gif_, width, height, 8, 0, palette) == GIF_OK;
  GifFreeMapObject(palette);
  // Played in a loop.
  static const unsigned char kLoop[] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_OK &&
       EGifPutExtensionTrailer(gif_) == GIF_OK;
  if (!ok) {
    if (error) *error = std::string("cannot write ") + path + ".part";
    close();
    std::error_code ec;
    std::filesystem::remove(path + ".part", ec);
    return false;
  }
  current_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // An empty `shown_` makes flushPending write the whole first picture.
  shown_.clear();
  pending_ = false;
  pendingDelay_ = 0;
  framesWritten_ = 0;
  return true;
}

bool GifRecording::AddFrame(const uint32_t* pixels, int stride, int width, int height, int delayCs) {
  if (gif_ == nullptr || pixels == nullptr) return false;
  // Index 0 is black, so the area a smaller frame does not cover turns black.
  std::vector<uint8_t> next(current_.size(), 0);
  const int w = std::min(width, width_);
  const int h = std::min(height, height_);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    uint8_t* out = next.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = 0; x < w; ++x) out[x] = ColourIndex(row[x]);
  }
  // Indices are compared, not pixels, so a colour shift too small to change the index counts as
  // unchanged. Three equal frames of 20 become one shown for 60.
  if (pending_ && next == current_) {
    pendingDelay_ += delayCs;  // unchanged: the frame before stays longer
    return true;
  }
  if (pending_ && !flushPending()) return false;
  current_ = std::move(next);
  pending_ = true;
  pendingDelay_ = delayCs;
  return true;
}

bool GifRecording::flushPending() {
  // The rectangle that differs from what is shown already (all of it for the first frame).
  int left = 0, top = 0, right = width_ - 1, bottom = height_ - 1;
  if (!shown_.empty()) {
    // The bounds start inverted so that the first differing pixel sets all four.
    left = width_;
    top = height_;
    right = -1;
    bottom = -1;
    for (int y = 0; y < height_; ++y) {
      const size_t base = static_cast<size_t>(y) * static_cast<size_t>(width_);
      for (int x = 0; x < width_; ++x) {
        if (current_[base + static_cast<size_t>(x)] == shown_[base + static_cast<size_t>(x)]) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (right < 0) left = top = right = bottom = 0;  // same picture (only its time): one pixel
  }
  GraphicsControlBlock gcb{};
  // Leaves the earlier picture in place, which is why storing only the changed rectangle is
  // enough.
  gcb.DisposalMode = DISPOSE_DO_NOT;
  gcb.UserInputFlag = false;
  // The file holds the delay in 16 bits; a delay of 0 is raised to 1.
  gcb.DelayTime = std::clamp(pendingDelay_, 1, 0xFFFF);
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&gcb, extension);
  // Both bounds are inclusive: columns 10 to 19 are 10 wide.
  const int w = right - left + 1;
  const int h = bottom - top + 1;
  bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
            EGifPutImageDesc(gif_, left, top, w, h, false, nullptr) == GIF_OK;
  for (int y = top; ok && y <= bottom; ++y) {
    GifPixelType* line = current_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) + left;
    ok = EGifPutLine(gif_, line, w) == GIF_OK;
  }
  if (!ok) return false;
  // Updated only after every row was written, since the next rectangle is computed against it.
  shown_ = current_;
  pending_ = false;
  ++framesWritten_;
  return true;
}

bool GifRecording::Finish(std::string* error) {
  if (gif_ == nullptr) return false;
  bool ok = !pending_ || flushPending();
  int code = 0;
  // The close comes before `&& ok` so that the file is closed even when the flush failed.
  ok = EGifCloseFile(gif_, &code) == GIF_OK && ok;
  gif_ = nullptr;
  std::error_code ec;
  const std::string part = path_ + ".part";
  if (!ok || framesWritten_ == 0) {
    std::filesystem::remove(part, ec);
    if (error) *error = framesWritten_ == 0 ? "no frame was recorded" : "cannot write " + path_;
    return false;
  }
  std::filesystem::rename(part, path_, ec);
  if (ec && error) *error = "cannot rename " + part + ": " + ec.message();
  return !ec;
}

}  // namespace torqwin::tools
