// The workshop's own details (company, address, telephone, fax, e-mail), kept in the settings
// store (settings::kWorkshop) and printed at the top of every report page; and the model of
// the workshop information screen: read-only until Edit, then Save, Clean or Cancel.
// User-interface thread only.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/settings/settings_catalogue.h"

namespace torqwin::core {

class SettingsStore;

inline constexpr std::string_view kWorkshopSection = settings::kWorkshopSection;
// The keys of settings::kWorkshop, in their order.
inline constexpr std::array<const char*, 5> kWorkshopKeys{
    settings::kWorkshop[0].key.data(), settings::kWorkshop[1].key.data(), settings::kWorkshop[2].key.data(),
    settings::kWorkshop[3].key.data(), settings::kWorkshop[4].key.data()};
inline constexpr size_t kWorkshopFax = 3;

using WorkshopValues = std::array<std::string, 5>;

// The five stored values; missing keys read as empty.
WorkshopValues ReadWorkshopInfo(const SettingsStore& store);

class WorkshopModel {
 public:
  enum class SaveResult {
    Saved,        // stored; the form is read-only again
    SavedEmpty,   // five empty values stored; the form stays in editing
    WriteFailed,  // the settings file could not be written: the form keeps the typed texts and
                  // stays in editing, and the user must be told
  };

  explicit WorkshopModel(SettingsStore& store) : store_(store) {}

  // The screen opens: stored values, read-only.
  void Open();
  void Edit();
  // Empties the five fields; nothing is stored yet.
  void Clean();
  // Shows the stored values again.
  void Cancel();
  // Trims blanks from every value except the fax, writes the five keys (empty ones too) and
  // shows what the store now holds.
  SaveResult Save();

  void SetField(size_t index, std::string text);
  const WorkshopValues& Fields() const { return fields_; }
  bool Editing() const { return editing_; }

 private:
  SettingsStore& store_;
  WorkshopValues fields_;
  bool editing_ = false;
};

}  // namespace torqwin::core
