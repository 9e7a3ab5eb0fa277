// What the screen benchmarks share: a vehicle data folder with EN_DS.DB (300 live-data items,
// units km/h, degree C and others) and EN_DTC.DB (300 codes), made once per process and set as
// the vehicle data directory; and request 10 with 300 code rows of that table.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/settings/text_encoding.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "core/vehicledata/vehicle_db_file.h"
#include "core/vehicledata/writer/vehicle_data_writer.h"
#include "live_request.h"
#include "platform/paths.h"

namespace torqwin::bench {

inline constexpr int kTableRows = 300;

inline std::vector<uint8_t> TroubleCodeKey(int n) {
  return {0, 0, 0, 0, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
}

class VehicleDataFixture {
 public:
  static VehicleDataFixture& Get() {
    static VehicleDataFixture f;
    return f;
  }
  ~VehicleDataFixture() { platform::DeleteFolderTree(dir_); }

 private:
  VehicleDataFixture() {
    using namespace core::vehicledata;
    std::string tmpl = platform::GetTempFolder();
    platform::CreateFolderPath(tmpl);
    tmpl += "screenbench-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl + "/";
    DbDefinition ds, dtc;
    const char* units[] = {"rpm", "km/h",
                           "\xC2\xB0"
                           "C",
                           "V", "%"};
    for (int i = 0; i < kTableRows; ++i) {
      ds.records.push_back({LiveItemKey(i), {z("Live data item " + std::to_string(i)), z(units[i % 5])}});
      dtc.records.push_back(
          {TroubleCodeKey(i),
           {z("P" + std::to_string(1000 + i)), z("Description of trouble code " + std::to_string(i))}});
    }
    write("EN_DS.DB", ds);
    write("EN_DTC.DB", dtc);
    core::SetVehicleDataDirectory(dir_);
    core::SetVehicleDataLanguage("EN");
    core::SetDbTextEncoding(0);
    core::SetDatabaseTextEncoding(0);
  }
  static std::string z(const std::string& s) { return s + std::string(1, '\0'); }
  void write(const std::string& logical, const core::vehicledata::DbDefinition& definition) {
    const auto bytes = core::vehicledata::BuildVehicleDb(definition, nullptr);
    platform::WriteFileAtomically(dir_ + core::vehicledata::StoredName(logical),
                                  std::string(bytes->begin(), bytes->end()));
  }
  std::string dir_;
};

// Request 10, code rows: every code of the table with the status "Stored".
inline std::vector<uint8_t> TroubleCodeRequest() {
  std::vector<uint8_t> p{static_cast<uint8_t>(kTableRows >> 8), static_cast<uint8_t>(kTableRows)};
  for (char c : std::string("Engine")) p.push_back(static_cast<uint8_t>(c));
  p.push_back(0);
  for (int i = 0; i < kTableRows; ++i) {
    const auto key = TroubleCodeKey(i);
    p.insert(p.end(), key.begin(), key.end());
    for (char c : std::string("Stored")) p.push_back(static_cast<uint8_t>(c));
    p.push_back(0);
  }
  return p;
}

}  // namespace torqwin::bench
