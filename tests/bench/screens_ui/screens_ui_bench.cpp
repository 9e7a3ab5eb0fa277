// Screen drawing speed, offscreen at 1024 x 640 (the list area of the 1024 x 700 window):
// - 300 trouble-code rows: request decoded, codes looked up in the database, the list filled and
//   the table's page drawn (what the trouble-code screen does once its parse timer fires);
// - a live-data refresh of 20 items with unchanged keys: the values updated and the value cells
//   that changed drawn, as the live-data screen asks them to be repainted.
#include <QApplication>
#include <QImage>
#include <QRegion>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

#include "core/common/request_codes.h"
#include "core/screens/dtc_model.h"
#include "core/screens/fake_channel.h"  // tests/core/screens
#include "core/screens/live_data_model.h"
#include "live_request.h"    // tests/bench
#include "screen_fixture.h"  // tests/bench
#include "ui/widgets/multi_ctrl.h"

using namespace torqwin;
using namespace torqwin::core;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 640;

TextDecoder decoder() {
  return [](std::string_view b) { return DecodeDatabaseText(b).value_or(std::string()); };
}

void BM_TroubleCodesDrawn(benchmark::State& state) {
  bench::VehicleDataFixture::Get();
  const std::vector<uint8_t> p = bench::TroubleCodeRequest();
  test::FakeChannel channel;
  MultiList rows;
  ui::CMultiCtrl list(nullptr, &rows);
  list.resize(kWidth, kHeight);
  DtcModel model(channel, rows, decoder(), "");
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    channel.Request(request::kTroubleCodes, p);
    list.Clear();
    model.LoadRequest();
    list.SetColumns(model.Columns(), false);
    const auto widths = model.ColumnWidths(kWidth);
    for (size_t c = 0; c < widths.size(); ++c) list.SetColumnWidth(static_cast<int>(c), widths[c], false);
    list.SetHeaderText(0, "DTC");
    list.SetHeaderText(1, "Description");
    list.SetHeaderText(2, "Status");
    list.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  if (rows.RowCount() != bench::kTableRows || rows.GetCellText(bench::kTableRows - 1, 0) != "P1299" ||
      rows.RowsOnPage() == 0) {
    state.SkipWithError("not every row was looked up, or no row was drawn");
  }
}
BENCHMARK(BM_TroubleCodesDrawn)->Unit(benchmark::kMillisecond);

void BM_LiveDataRefreshDrawn(benchmark::State& state) {
  bench::VehicleDataFixture::Get();
  const int items = static_cast<int>(state.range(0));
  test::FakeChannel channel;
  MultiList rows;
  ui::CMultiCtrl list(nullptr, &rows);
  list.resize(kWidth, kHeight);
  list.SetColumns(3, false);
  const auto widths = LiveDataModel::ColumnWidths(kWidth);
  for (size_t c = 0; c < widths.size(); ++c) list.SetColumnWidth(static_cast<int>(c), widths[c], false);
  for (int c = 0; c < 3; ++c) list.SetHeaderText(c, "Header");
  list.setMaxRowsPerPage(kLivePageRows);
  LiveDataModel model(channel, rows, decoder());
  const std::vector<uint8_t> requests[2] = {bench::LiveIdRequest(items, 1), bench::LiveIdRequest(items, 2)};
  channel.Request(request::kLiveData, requests[0]);
  model.LoadRequest();  // the one full rebuild
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  list.render(&image);
  int n = 0;
  int64_t cells = 0;
  for (auto _ : state) {
    const auto& r = requests[++n % 2];
    std::memcpy(channel.bytes.data() + 4, r.data(), r.size());
    model.LoadRequest();
    QRegion changed;
    for (int row : model.ChangedRows()) changed += list.cellRect(row, 1);
    cells += static_cast<int64_t>(changed.rectCount());
    list.render(&image, QPoint(), changed);
    benchmark::DoNotOptimize(image.constBits());
  }
  if (model.Rebuilt() || cells == 0) state.SkipWithError("no value cell was drawn");
}
BENCHMARK(BM_LiveDataRefreshDrawn)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
