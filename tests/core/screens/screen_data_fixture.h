// A vehicle data folder for the screen model tests: databases and keyed text tables written
// under their stored names, the process-wide values reset for every test.
#pragma once

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/screens/screen_items.h"
#include "core/settings/text_encoding.h"
#include "core/settings/unit_conversion.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "core/vehicledata/vehicle_db_file.h"
#include "core/vehicledata/writer/vehicle_data_writer.h"
#include "fake_channel.h"
#include "platform/paths.h"

namespace torqwin::core::test {

inline ItemKey Key(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e, uint8_t f) { return {a, b, c, d, e, f}; }
// Appends the key's bytes in order, with no length or separator in front, so the reader has to
// know where a key starts.
inline void AppendKey(std::vector<uint8_t>& out, const ItemKey& k) { out.insert(out.end(), k.begin(), k.end()); }
// The terminator is built with an explicit count because appending the literal "\0" would stop at
// its first byte and add nothing.
inline std::string Z(const std::string& s) { return s + std::string(1, '\0'); }

class ScreenDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Not the shell's temporary folder: a shell test ending in parallel removes that one whole.
    std::string tmpl = (std::filesystem::temp_directory_path() / "screendata-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl + "/";
    dir_ = root_ + "EN/";
    ASSERT_TRUE(platform::CreateFolderPath(dir_));
    SetVehicleDataDirectory(dir_);
    SetVehicleDataLanguage("EN");
    SetExpectedDbVersion(1.01);
    SetDbTextEncoding(0);
    SetDatabaseTextEncoding(0);
    SetUnitMode(kUnitMetric);
    vehicledata::ClearTextCache();
  }
  void TearDown() override {
    vehicledata::ClearTextCache();
    SetUnitMode(kUnitMetric);
    platform::DeleteFolderTree(root_);
  }

  // A database `name` ("EN_DS.DB") of records: key, strings (stored with their terminator).
  void WriteDb(const std::string& name, const std::vector<std::pair<ItemKey, std::vector<std::string>>>& records) {
    vehicledata::DbDefinition definition;
    for (const auto& [key, strings] : records) {
      vehicledata::DbRecord record{{key.begin(), key.end()}, {}};
      for (const auto& s : strings) record.strings.push_back(Z(s));
      definition.records.push_back(std::move(record));
    }
    std::string error;
    const auto bytes = vehicledata::BuildVehicleDb(definition, &error);
    ASSERT_TRUE(bytes) << error;
    // A failed ASSERT here leaves this helper but not the test that called it. The name goes
    // through StoredName, unlike in WriteDat, which writes the name as given.
    ASSERT_TRUE(
        platform::WriteFileAtomically(vehicledata::StoredName(dir_ + name), std::string(bytes->begin(), bytes->end())));
  }
  // A keyed text table `name` ("FAULT_EN.dat") of ASCII texts.
  void WriteDat(const std::string& name, const std::vector<std::pair<ItemKey, std::string>>& texts) {
    vehicledata::KeyedTextDefinition definition;
    definition.languageLetters = "EN";
    for (const auto& [key, text] : texts) {
      vehicledata::KeyedEntry entry;
      entry.key = key;
      for (char c : text) {
        // An ASCII character becomes its UTF-16LE pair of low byte, then zero: 'A' is stored as 41
        // 00. This holds for codes below 0x80, so other characters don't belong in these texts.
        entry.utf16le.push_back(c);
        entry.utf16le.push_back('\0');
      }
      definition.entries.push_back(std::move(entry));
    }
    std::string error;
    const auto bytes = vehicledata::BuildKeyedTextFile(definition, &error);
    ASSERT_TRUE(bytes) << error;
    ASSERT_TRUE(platform::WriteFileAtomically(dir_ + name, std::string(bytes->begin(), bytes->end())));
  }
  // Maps the name the same way as WriteDb, so both take the plain name. The result is ignored, and
  // removing an absent database passes quietly.
  void RemoveDb(const std::string& name) { std::remove(vehicledata::StoredName(dir_ + name).c_str()); }
  void Touch(const std::string& name) { ASSERT_TRUE(platform::WriteFileAtomically(dir_ + name, "x")); }

  std::string root_;
  std::string dir_;
};

// Decodes as UTF-8 would; "\xFF" stands for bytes that cannot be decoded.
inline std::string TestDecode(std::string_view b) { return b == "\xFF" ? std::string() : std::string(b); }

}  // namespace torqwin::core::test
