#include "core/settings/settings_store.h"

#include <optional>
#include <tinyxml2.h>

#include "core/common/number_text.h"
#include "core/settings/text_encoding.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

// Key path components: "COMMON\LANGUAGE" -> {"COMMON", "LANGUAGE"}; empty components (doubled
// or trailing backslashes) are skipped.
std::vector<std::string> SplitKey(std::string_view key) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= key.size()) {
    const size_t end = std::min(key.find('\\', start), key.size());
    if (end > start) parts.emplace_back(key.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

const tinyxml2::XMLElement* FindElement(const tinyxml2::XMLDocument& doc, std::string_view key) {
  const tinyxml2::XMLElement* e = doc.RootElement();
  for (const auto& part : SplitKey(key)) {
    if (!e) break;
    e = e->FirstChildElement(part.c_str());
  }
  return e;
}

// atoi-like: leading blanks and sign, digits up to the first non-digit; no digits gives 0.
// Out-of-range values are clamped instead of being undefined.
int ToInt(const std::string& text) { return LeadingInt(text); }

}  // namespace

SettingsStore::SettingsStore() : doc_(std::make_unique<tinyxml2::XMLDocument>()) {}
SettingsStore::~SettingsStore() = default;

bool SettingsStore::Load(const std::string& path) {
  std::lock_guard lock(mutex_);
  path_ = path;
  doc_->Clear();
  std::string bytes;
  if (!platform::FileExists(path) || !platform::ReadWholeFile(path, bytes)) return false;
  if (doc_->Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS || !doc_->RootElement()) {
    doc_->Clear();
    return false;
  }
  return true;
}

void SettingsStore::Reset(const std::string& path) {
  std::lock_guard lock(mutex_);
  path_ = path;
  doc_->Clear();
}

bool SettingsStore::HasRoot() const {
  std::lock_guard lock(mutex_);
  return doc_->RootElement() != nullptr;
}

std::string SettingsStore::ReadString(std::string_view key, std::string_view name,
                                      std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  const tinyxml2::XMLElement* e = FindElement(*doc_, key);
  if (!e) return std::string(defaultValue);
  const char* value = e->Attribute(std::string(name).c_str());
  if (!value || !*value) return std::string(defaultValue);
  return value;
}

int SettingsStore::ReadInt(std::string_view key, std::string_view name, int defaultValue) const {
  return ToInt(ReadString(key, name, FormatInt(defaultValue)));
}

bool SettingsStore::WriteString(std::string_view key, std::string_view name, std::string_view value) {
  return WriteStrings(key, {{std::string(name), std::string(value)}});
}

bool SettingsStore::WriteStrings(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values) {
  std::lock_guard lock(mutex_);
  tinyxml2::XMLElement* e = doc_->RootElement();
  // Without a root (missing or malformed file) the document is not ours to invent: the write is
  // dropped so that a broken file is never replaced by a nearly empty one.
  if (!e) return false;
  for (const auto& part : SplitKey(key)) {
    tinyxml2::XMLElement* child = e->FirstChildElement(part.c_str());
    if (!child) child = e->InsertNewChildElement(part.c_str());
    e = child;
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> before;
  before.reserve(values.size());
  for (const auto& [name, value] : values) {
    const char* previous = e->Attribute(name.c_str());
    before.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
    e->SetAttribute(name.c_str(), value.c_str());
  }

  tinyxml2::XMLPrinter printer;
  doc_->Print(&printer);
  const int size = printer.CStrSize();  // includes the terminating NUL
  const std::string_view text(printer.CStr(), size > 0 ? static_cast<size_t>(size - 1) : 0);
  if (platform::WriteFileAtomically(path_, text)) return true;
  // A failed write leaves the old values, in the file and in what later reads return.
  for (auto it = before.rbegin(); it != before.rend(); ++it) {
    if (it->second) {
      e->SetAttribute(it->first.c_str(), it->second->c_str());
    } else {
      e->DeleteAttribute(it->first.c_str());
    }
  }
  return false;
}

bool SettingsStore::WriteInt(std::string_view key, std::string_view name, int value) {
  return WriteString(key, name, FormatInt(value));
}

bool SettingsStore::ReadChildren(std::string_view key, std::vector<std::string>& names) const {
  std::lock_guard lock(mutex_);
  const tinyxml2::XMLElement* e = FindElement(*doc_, key);
  if (!e) return false;
  names.clear();
  for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
    // A name that does not decode in the database text encoding is left out rather than shown
    // as garbage.
    if (auto decoded = DecodeDatabaseText(c->Name())) names.push_back(std::move(*decoded));
  }
  return true;
}

SettingsStore& Settings() {
  static SettingsStore store;
  return store;
}

bool LoadSettings(const std::string& path) { return Settings().Load(path); }

std::string ReadSettingString(std::string_view key, std::string_view name, std::string_view defaultValue) {
  return Settings().ReadString(key, name, defaultValue);
}

int ReadSettingInt(std::string_view key, std::string_view name, int defaultValue) {
  return Settings().ReadInt(key, name, defaultValue);
}

bool WriteSettingString(std::string_view key, std::string_view name, std::string_view value) {
  return Settings().WriteString(key, name, value);
}

bool WriteSettingInt(std::string_view key, std::string_view name, int value) {
  return Settings().WriteInt(key, name, value);
}

bool ReadSettingChildren(std::string_view key, std::vector<std::string>& names) {
  return Settings().ReadChildren(key, names);
}

}  // namespace torqwin::core
