// A program folder in a temporary directory with a "Config.xml", "LOGO\" bitmaps and a "SCAN\"
// tree, built up case by case.
#pragma once

#include <gtest/gtest.h>
#include <map>
#include <stdlib.h>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/settings/settings_store.h"
#include "platform/paths.h"

namespace torqwin::core::testing {

// A 1 x 1 pixel, 24-bit Windows bitmap.
inline std::string TinyBitmap() {
  // 14 bytes of file header, 40 of info header and 4 of pixels: one 24-bit pixel takes 3 bytes,
  // and a bitmap row is padded to a multiple of 4. Bytes not set below stay zero, which makes the
  // pixel black.
  std::string b(58, '\0');
  // Stores the value with its lowest byte first, as the format demands: 58 becomes 3A 00 00 00.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 58);
  // The pixels start right after both headers, 14 + 40 = 54.
  put32(10, 54);
  put32(14, 40);
  put32(18, 1);
  put32(22, 1);
  // Planes and bits per pixel are 16-bit fields; writing the low byte is enough as the high byte
  // is already zero.
  b[26] = 1;
  b[28] = 24;
  put32(34, 4);
  return b;
}

// The key serves as attribute name under REGIONID and as element name under REGION, so it must be
// a valid XML name.
struct Region {
  std::string key;
  std::string id;  // empty: no REGIONID entry
  std::string nameEn;
  std::string nameDe;
};

// The make's own key is the map key handed to config(). The category decides in which block of
// Config.xml its names are written.
struct Make {
  std::string category = "VEHICLE";
  std::string nameEn;  // empty: no name
  std::string nameDe;
};

// Tests lay out files and call config() in either order, but both must be done before scan().
class CatalogueFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/torqwin-catalogue-XXXXXX";
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    // The closing slash matters: tests build expected paths as root_ + "SCAN/...".
    root_ = templ + "/";
  }
  void TearDown() override { platform::DeleteFolderTree(root_); }

  std::string path(const std::string& relative) const { return platform::JoinPath(root_, relative); }
  void folder(const std::string& relative) { ASSERT_TRUE(platform::CreateFolderPath(path(relative))); }
  // A failed ASSERT leaves just this helper; the test is marked as failed but runs on.
  void file(const std::string& relative, const std::string& bytes) {
    const std::string full = path(relative);
    ASSERT_TRUE(platform::CreateFolderPath(full.substr(0, full.find_last_of('/'))));
    ASSERT_TRUE(platform::WriteFileAtomically(full, bytes));
  }
  void logo(const std::string& make) { file("LOGO/" + make + ".BMP", TinyBitmap()); }
  // SCAN/<region>/<make>/<lang>/ with a file in it, and the make's logo.
  void installed(const std::string& region, const std::string& make, const std::string& lang = "EN") {
    file("SCAN/" + region + "/" + make + "/" + lang + "/MAKER.exe", "x");
    logo(make);
  }

  // Writes Config.xml: language, the regions and makes of each category, and loads it.
  void config(const std::string& language, const std::map<std::string, std::vector<Region>>& regions,
              const std::map<std::string, Make>& makes) {
    // Values go in unescaped, so names must not contain quotes, ampersands or angle brackets.
    std::string xml = "<CONFIG>\n <COMMON><LANGUAGE CURMODE=\"" + language + "\"/></COMMON>\n";
    for (const auto& [category, list] : regions) {
      xml += " <" + category + ">\n  <DIAGNOSE EN=\"" + category + " name\"/>\n  <REGIONID";
      for (const auto& r : list)
        if (!r.id.empty()) xml += " " + r.key + "=\"" + r.id + "\"";
      xml += "/>\n  <MULTILANGUAGE>\n   <REGION>\n";
      for (const auto& r : list) {
        xml += "    <" + r.key;
        if (!r.nameEn.empty()) xml += " EN=\"" + r.nameEn + "\"";
        if (!r.nameDe.empty()) xml += " DE=\"" + r.nameDe + "\"";
        xml += "/>\n";
      }
      xml += "   </REGION>\n   <VEHICLENAME>\n";
      for (const auto& [make, m] : makes) {
        // A make whose category is not a key of regions is not written at all.
        if (m.category != category) continue;
        xml += "    <" + make;
        if (!m.nameEn.empty()) xml += " EN=\"" + m.nameEn + "\"";
        if (!m.nameDe.empty()) xml += " DE=\"" + m.nameDe + "\"";
        xml += "/>\n";
      }
      xml += "   </VEHICLENAME>\n  </MULTILANGUAGE>\n </" + category + ">\n";
    }
    xml += "</CONFIG>\n";
    file("Config.xml", xml);
    // Loaded at once, so settings_ matches the file just written.
    ASSERT_TRUE(settings_.Load(path("Config.xml")));
  }

  // A catalogue over this folder, scanned.
  void scan(VehicleCatalogue& catalogue) {
    VehicleCatalogue::Options options;
    options.programFolder = root_;
    // Settings and options have to be set before the rescan, which reads both.
    catalogue.SetSettings(&settings_);
    catalogue.SetOptions(options);
    catalogue.RescanCatalogue();
  }

  static std::vector<std::string> regionKeys(const VehicleCatalogue& c, int slot) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < c.RegionGroupCount(slot); ++i) keys.push_back(c.RegionGroup(slot, i)->regionKey);
    return keys;
  }
  static std::vector<std::string> makes(const VehicleCatalogue& c, int slot) {
    std::vector<std::string> out;
    for (size_t i = 0; i < c.VehicleCount(slot); ++i) out.push_back(c.Vehicle(slot, i)->make);
    return out;
  }

  std::string root_;
  SettingsStore settings_;
};

}  // namespace torqwin::core::testing
