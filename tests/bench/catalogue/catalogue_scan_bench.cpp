// Catalogue scan (Clear, Build region groups, Scan vehicles) over a generated program folder:
// 3 regions x 300 makes, each with an EN and a DE folder, a logo and an EN description (every
// other one UTF-16LE), a manual for every tenth. The "per_make" counter is the time per listed make.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <stdlib.h>
#include <string>

#include "core/catalogue/selection_model.h"
#include "core/catalogue/vehicle_catalogue.h"
#include "core/settings/settings_store.h"
#include "platform/paths.h"

namespace {

using namespace torqwin;

// 3 x 300 gives the 900 makes that BM_CatalogueScan checks for.
constexpr int kRegions = 3;
constexpr int kMakesPerRegion = 300;

// The path must contain a slash, as the part before the last one is created as the folder. The
// temporary stream is closed at the end of its statement, so the file is complete on return.
void writeFile(const std::string& path, const std::string& bytes) {
  platform::CreateFolderPath(path.substr(0, path.find_last_of('/')));
  std::ofstream(path, std::ios::binary) << bytes;
}

// The smallest 24-bit picture, 1 x 1 pixel: 14 bytes of file header, 40 of info header and one row
// of 3 bytes padded to 4, 58 in all. Pixel data therefore starts at 54.
std::string tinyBitmap() {
  std::string b(58, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 58);
  put32(10, 54);
  put32(14, 40);
  put32(18, 1);
  put32(22, 1);
  b[26] = 1;
  b[28] = 24;
  return b;
}

// The generated folder and the settings loaded from it. Failure to create the folder or load the
// settings aborts, since timings over a broken tree would mean nothing.
struct Tree {
  std::string root;
  core::SettingsStore settings;

  Tree() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/torqwin-catalogue-bench-XXXXXX";
    if (!::mkdtemp(templ.data())) std::abort();
    root = templ + "/";
    const std::string bitmap = tinyBitmap();
    std::string xml =
        "<CONFIG><COMMON><LANGUAGE CURMODE=\"EN\"/></COMMON><VEHICLE><DIAGNOSE EN=\"Diagnosis\"/><REGIONID";
    for (int r = 0; r < kRegions; ++r) xml += " R" + std::to_string(r) + "=\"" + std::to_string(r) + "\"";
    xml += "/><MULTILANGUAGE><REGION>";
    for (int r = 0; r < kRegions; ++r) xml += "<R" + std::to_string(r) + " EN=\"Region " + std::to_string(r) + "\"/>";
    xml += "</REGION><VEHICLENAME>";
    for (int r = 0; r < kRegions; ++r) {
      for (int m = 0; m < kMakesPerRegion; ++m) {
        char make[16];
        // Region 2, make 7 gives "MAKE2007", which serves as XML tag, folder name and logo name
        // alike.
        std::snprintf(make, sizeof make, "MAKE%d%03d", r, m);
        xml += std::string("<") + make + " EN=\"Make " + make + "\" DE=\"Marke " + make + "\"/>";
        const std::string folder = root + "SCAN/R" + std::to_string(r) + "/" + make + "/";
        const std::string en = "Make " + std::string(make) + " software V1.00\r\n";
        if (m % 2) {
          std::string wide = "\xFF\xFE";
          // A zero byte after each character makes UTF-16LE, which holds only because the text is
          // plain ASCII.
          for (char c : en) wide += std::string{c, '\0'};
          writeFile(folder + "EN/EN.txt", wide);
        } else {
          writeFile(folder + "EN/EN.txt", en);
        }
        if (m % 10 == 0) writeFile(folder + "EN/" + make + "_EN.pdf", "%PDF-1.4\n");
        writeFile(folder + "DE/DE.txt", "Marke\r\n");
        writeFile(root + "LOGO/" + make + ".BMP", bitmap);
      }
    }
    xml += "</VEHICLENAME></MULTILANGUAGE></VEHICLE></CONFIG>";
    writeFile(root + "Config.xml", xml);
    if (!settings.Load(root + "Config.xml")) std::abort();
  }
  ~Tree() { platform::DeleteFolderTree(root); }
};

// Built on first use, ahead of the timed loops, shared by both benchmarks and deleted at program
// exit.
Tree& tree() {
  static Tree t;
  return t;
}

void BM_CatalogueScan(benchmark::State& state) {
  core::CatalogueOptions options;
  options.programFolder = tree().root;
  core::VehicleCatalogue catalogue(&tree().settings, options);
  size_t makes = 0;
  for (auto _ : state) {
    catalogue.RescanCatalogue();
    makes = catalogue.VehicleCount(core::kSlotVehicle);
    benchmark::DoNotOptimize(makes);
  }
  // Also catches a rescan that adds to the old list: the count must still be 900 after many
  // iterations.
  if (makes != kRegions * kMakesPerRegion) state.SkipWithError("not every make was listed");
  state.counters["makes"] = static_cast<double>(makes);
  // The rate is makes times iterations per second, and kInvert turns it over: 900 makes in 90 ms
  // are 10000 per second, shown as 100 microseconds each.
  state.counters["per_make"] = benchmark::Counter(
      static_cast<double>(makes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CatalogueScan)->Unit(benchmark::kMillisecond);

// Building the pages of the vehicle selection from the scanned catalogue (first showing).
void BM_SelectionPages(benchmark::State& state) {
  core::CatalogueOptions options;
  options.programFolder = tree().root;
  core::VehicleCatalogue catalogue(&tree().settings, options);
  catalogue.RescanCatalogue();
  for (auto _ : state) {
    // A new model in each iteration, so that every Show() is a first showing; the scan above stays
    // untimed.
    core::SelectionScreenModel maker(core::SelectionScreen::Maker, catalogue);
    maker.SetViewport(820, 520);
    benchmark::DoNotOptimize(maker.Show());
  }
}
BENCHMARK(BM_SelectionPages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
