/*
 * Turns captured pixels into bitmap bytes, builds the names under which captures and snapshots are
 * stored, and keeps the list of saved snapshots. The encoder and the name builders only compute
 * their result and touch no file. The list is one process-wide vector that RefreshPictureList
 * fills from the folder and DeleteSavedPicture refills after a removal attempt, so
 * SavedPictureList shows the folder as of the last refresh. The page refresh flag is separate:
 * setting it rebuilds nothing.
 */
#include "core/screens/screen_capture.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/common/byte_cursor.h"
#include "platform/paths.h"

namespace torqwin::core {

std::string EncodeBmp16(int width, int height, std::span<const uint32_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return {};
  // Rounds the row up to a multiple of four bytes: a width of 3 needs 6 bytes, and (6 + 3) & ~3
  // gives 8.
  const size_t stride = (static_cast<size_t>(width) * 2 + 3) & ~size_t{3};
  const size_t imageSize = stride * static_cast<size_t>(height);
  std::string out(54 + imageSize, '\0');
  ByteWriter w(std::span<uint8_t>(reinterpret_cast<uint8_t*>(out.data()), out.size()));
  w.WriteBytes("BM", 2);
  w.WriteU32le(static_cast<uint32_t>(out.size()));
  w.WriteU32le(0);
  w.WriteU32le(54);
  w.WriteU32le(40);
  w.WriteU32le(static_cast<uint32_t>(width));
  w.WriteU32le(static_cast<uint32_t>(height));  // positive: bottom-up rows
  w.WriteU16le(1);
  w.WriteU16le(16);
  w.WriteU32le(0);  // no compression: 5-5-5
  w.WriteU32le(static_cast<uint32_t>(imageSize));
  w.WriteU32le(0);
  w.WriteU32le(0);
  w.WriteU32le(0);
  w.WriteU32le(0);
  for (int y = height - 1; y >= 0; --y) {
    const size_t rowStart = w.Position();
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      // Keeps the top five bits of each colour and drops alpha: 0xFFFF8000 gives r 31, g 16, b 0,
      // packed as 0x7E00.
      const uint16_t r = (p >> 19) & 0x1F;
      const uint16_t g = (p >> 11) & 0x1F;
      const uint16_t b = (p >> 3) & 0x1F;
      w.WriteU16le(static_cast<uint16_t>((r << 10) | (g << 5) | b));
    }
    // Steps over the row padding, which is still zero from the construction of `out`.
    w.Seek(rowStart + stride);
  }
  return out;
}

std::string CaptureFileName(const std::string& programFolder, std::string_view name, const std::tm& t) {
  const std::string safe = CleanFileNamePart(name);
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "_%02d%02d%02d%02d", t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return programFolder + "print/" + safe + stamp + ".bmp";
}

std::string SnapshotFileName(const std::string& programFolder, const std::tm& t) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y_%m_%d_%H_%M_%S", &t);
  return programFolder + "Snapshot/" + stamp + ".png";
}

namespace {

namespace fs = std::filesystem;

// Built on first use and guarded by no lock, hence the one-thread rule for its callers.
std::vector<SavedPicture>& PictureList() {
  static std::vector<SavedPicture> list;
  return list;
}
std::atomic<bool> g_picturePageRefresh{false};

bool HasPngExtension(const std::string& name) {
  if (name.size() < 5) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".png";
}

std::string SnapshotFolder(const std::string& programFolder) {
  return platform::ResolvePath("Snapshot", programFolder) + "/";
}

}  // namespace

void RefreshPictureList(const std::string& programFolder) {
  auto& list = PictureList();
  list.clear();
  const std::string folder = SnapshotFolder(programFolder);
  std::error_code ec;
  std::vector<std::string> names;
  // A folder that cannot be opened sets `ec` at once and leaves the list empty. An error on a
  // single entry does not end the loop, because increment sets `ec` anew.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (HasPngExtension(name) && it->is_regular_file(ec)) names.push_back(name);
  }
  // Directory order is unspecified; sorting before the numbering makes `position` both the name
  // order and the index in the list.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    list.push_back({static_cast<int>(list.size()), name, folder + name});
  }
}

const std::vector<SavedPicture>& SavedPictureList() { return PictureList(); }

void MarkPicturePageRefresh() { g_picturePageRefresh.store(true); }
// Reads and clears in one step, so a mark set at the same moment is either taken now or kept for
// the next call.
bool TakePicturePageRefresh() { return g_picturePageRefresh.exchange(false); }

bool DeleteSavedPicture(const std::string& programFolder, const std::string& fileName) {
  if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find_first_of("/\\") != std::string::npos ||
      !HasPngExtension(fileName)) {
    return false;
  }
  std::error_code ec;
  const std::string path = SnapshotFolder(programFolder) + fileName;
  // Looks at the entry itself, not at a link's target. The type check also keeps out a folder
  // named like "x.png", which fs::remove would delete if it were empty.
  const auto type = fs::symlink_status(path, ec).type();
  if (ec || (type != fs::file_type::regular && type != fs::file_type::symlink)) return false;
  const bool removed = fs::remove(path, ec);
  // Runs even when the removal failed, so the list matches the folder either way; references to
  // its old entries are invalid afterwards.
  RefreshPictureList(programFolder);
  return removed && !ec;
}

}  // namespace torqwin::core
