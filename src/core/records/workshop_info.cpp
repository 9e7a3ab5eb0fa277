#include "core/records/workshop_info.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/settings/settings_catalogue.h"
#include "core/settings/settings_store.h"

namespace torqwin::core {

namespace {

std::string Trimmed(const std::string& text) {
  constexpr std::string_view kBlank = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(kBlank);
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

}  // namespace

WorkshopValues ReadWorkshopInfo(const SettingsStore& store) {
  WorkshopValues values;
  for (size_t i = 0; i < settings::kWorkshop.size(); ++i) values[i] = settings::Get(settings::kWorkshop[i], store);
  return values;
}

void WorkshopModel::Open() {
  fields_ = ReadWorkshopInfo(store_);
  editing_ = false;
}

void WorkshopModel::Edit() { editing_ = true; }

void WorkshopModel::Clean() {
  if (!editing_) return;
  for (auto& f : fields_) f.clear();
}

void WorkshopModel::Cancel() { fields_ = ReadWorkshopInfo(store_); }

void WorkshopModel::SetField(size_t index, std::string text) {
  // An index beyond the last field is ignored, as is any text while the form is read-only.
  if (index < fields_.size() && editing_) fields_[index] = std::move(text);
}

WorkshopModel::SaveResult WorkshopModel::Save() {
  WorkshopValues values = fields_;
  for (size_t i = 0; i < values.size(); ++i)
    if (i != kWorkshopFax) values[i] = Trimmed(values[i]);
  // One save for the five values: a file that cannot be written keeps all the old ones.
  std::vector<std::pair<settings::TextSetting, std::string>> named;
  for (size_t i = 0; i < values.size(); ++i) named.emplace_back(settings::kWorkshop[i], values[i]);
  const bool written = settings::SetAll(named, store_);
  if (!written) {
    // Nothing pretends to be saved: the typed texts stay, ready for another try.
    fields_ = values;
    editing_ = true;
    return SaveResult::WriteFailed;
  }
  fields_ = ReadWorkshopInfo(store_);
  const bool allEmpty = std::all_of(fields_.begin(), fields_.end(), [](const std::string& v) { return v.empty(); });
  editing_ = allEmpty;
  return allEmpty ? SaveResult::SavedEmpty : SaveResult::Saved;
}

}  // namespace torqwin::core
