// The settings store "Config.xml": one XML document in the program folder, read and written by
// key path ("COMMON\LANGUAGE") and value name ("CURMODE"). Every write saves the whole document
// at once, atomically (temporary file + rename), so the file on disk is always complete.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
}

namespace torqwin::core {

class SettingsStore {
 public:
  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Parses the file; it is also where every later write saves. False when missing or malformed:
  // the store is then empty (reads give defaults, writes are dropped and return false).
  bool Load(const std::string& path);
  // Starts from an empty document that writes save to `path` (used by tools and tests).
  void Reset(const std::string& path);
  bool HasRoot() const;
  const std::string& Path() const { return path_; }

  std::string ReadString(std::string_view key, std::string_view name, std::string_view defaultValue) const;
  int ReadInt(std::string_view key, std::string_view name, int defaultValue) const;
  bool WriteString(std::string_view key, std::string_view name, std::string_view value);
  bool WriteInt(std::string_view key, std::string_view name, int value);
  // Several values of one key in one save: all of them reach the file, or none (a failed save
  // leaves every old value).
  bool WriteStrings(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values);
  // Names of the child elements of the key's element in document order. False when it is missing.
  bool ReadChildren(std::string_view key, std::vector<std::string>& names) const;

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<tinyxml2::XMLDocument> doc_;
  std::string path_;
};

// The process-wide store loaded at start-up.
SettingsStore& Settings();

bool LoadSettings(const std::string& path);
std::string ReadSettingString(std::string_view key, std::string_view name, std::string_view defaultValue);
int ReadSettingInt(std::string_view key, std::string_view name, int defaultValue);
bool WriteSettingString(std::string_view key, std::string_view name, std::string_view value);
bool WriteSettingInt(std::string_view key, std::string_view name, int value);
bool ReadSettingChildren(std::string_view key, std::vector<std::string>& names);

}  // namespace torqwin::core
