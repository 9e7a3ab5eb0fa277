// Shared pieces of the vehicle data tests: a temporary vehicle data folder, file writing, keys,
// and the process-wide values reset for every test.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/vehicledata/pack_file.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "core/vehicledata/vehicle_db_file.h"
#include "platform/paths.h"

namespace torqwin::core::vehicledata::testing {

// The number goes in big-endian after the first byte and a zero, so keys with the same first byte
// sort bytewise in the order of their numbers. For example, key6(258) gives 00 00 00 00 01 02.
inline std::array<uint8_t, 6> key6(uint32_t n, uint8_t first = 0) {
  return {first,
          0,
          static_cast<uint8_t>(n >> 24),
          static_cast<uint8_t>(n >> 16),
          static_cast<uint8_t>(n >> 8),
          static_cast<uint8_t>(n)};
}

inline std::vector<uint8_t> keyVec(uint32_t n, uint8_t first = 0) {
  const auto k = key6(n, first);
  return {k.begin(), k.end()};
}

class VehicleDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Not the shell's temporary folder: a shell test ending in parallel removes that one whole.
    std::string tmpl = (std::filesystem::temp_directory_path() / "vdtest-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl + "/";
    dir_ = root_ + "SCAN/EUROPE/DEMO/EN/";
    ASSERT_TRUE(platform::CreateFolderPath(dir_));
    SetVehicleDataDirectory(dir_);
    SetVehicleDataLanguage("EN");
    SetExpectedDbVersion(1.01);
    SetDbTextEncoding(0);
    SetDbCodePage(0);
    SetVehicleDataMessageBox(nullptr);
    CPackFile::SetStorageLanguage("EN");
    ClearTextCache();
  }
  void TearDown() override {
    SetVehicleDataMessageBox(nullptr);
    ClearTextCache();
    platform::DeleteFolderTree(root_);
  }

  // Writes `bytes` to `name` below the vehicle data folder.
  void put(const std::string& name, const std::vector<uint8_t>& bytes) {
    // A failed assertion here leaves only put(); the calling test records the failure and goes on.
    ASSERT_TRUE(platform::WriteFileAtomically(dir_ + name, std::string(bytes.begin(), bytes.end())));
  }
  void remove(const std::string& name) { std::remove((dir_ + name).c_str()); }

  std::string root_;
  std::string dir_;
};

}  // namespace torqwin::core::vehicledata::testing
