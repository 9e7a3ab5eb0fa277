// Screen captures of the print command: a Windows bitmap file with 16 bits per pixel
// (5-5-5, bottom-up rows) named after the screen and the local time.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/file_name_part.h"

namespace torqwin::core {

// BMP file bytes: 14-byte file header ("BM", file size, offset 54), 40-byte information header
// (planes 1, 16 bits, no compression, image size = height x stride) and the rows, each padded
// to four bytes. `pixels` are 0xAARRGGBB, top row first; empty on a size mismatch.
std::string EncodeBmp16(int width, int height, std::span<const uint32_t> pixels);

// programFolder + "print/" + name + "_" + day, hour, minute, second (two digits each) + ".bmp".
// Characters of the name that would change the folder ("/", "\", ":" and the like) become "_".
std::string CaptureFileName(const std::string& programFolder, std::string_view name, const std::tm& localTime);

// programFolder + "Snapshot/" + "%Y_%m_%d_%H_%M_%S" + ".png".
std::string SnapshotFileName(const std::string& programFolder, const std::tm& localTime);

// The saved-picture list: the ".png" files of program folder + "Snapshot/", ordered by name.
struct SavedPicture {
  int position = 0;
  std::string name;  // file name with extension
  std::string path;  // full path
};
// Rebuilds the process-wide list as a whole. User-interface thread (or before any screen reads it).
void RefreshPictureList(const std::string& programFolder);
const std::vector<SavedPicture>& SavedPictureList();
// The picture-page refresh flag: set by each saved snapshot, taken (read and cleared) by the data
// management screen when it rebuilds its picture page.
void MarkPicturePageRefresh();
bool TakePicturePageRefresh();
// Deletes program folder + "Snapshot/" + `fileName` (a plain ".png" file name; a name with a
// separator or ".." is refused) and rebuilds the list. A link is removed, never followed.
bool DeleteSavedPicture(const std::string& programFolder, const std::string& fileName);

}  // namespace torqwin::core
