// The manuals screen's list: the makes the catalogue lists whose software folder holds the
// manual the launch screen would offer, by region, and only while a viewer can show them.
#include "core/launch/manual_list_model.h"

#include <gtest/gtest.h>

#include "core/catalogue/catalogue_fixture.h"

namespace torqwin::core {
namespace {

class ManualListModelTest : public testing::CatalogueFolder {
 protected:
  void SetUp() override {
    CatalogueFolder::SetUp();
    platform::SetProgramFolder(root_);
    config("EN",
           {{"VEHICLE", {{"EUROPE", "0", "Europe", ""}, {"ASIA", "1", "Asia", ""}}},
            {"MAINTTENANCESS", {{"SERVICE", "0", "Service", ""}}}},
           {{"AUDO", {"VEHICLE", "Audo", ""}},
            {"BERN", {"VEHICLE", "Bern", ""}},
            {"KIMO", {"VEHICLE", "Kimo", ""}},
            {"DPF", {"MAINTTENANCESS", "Particulate filter", ""}},
            {"EPB", {"MAINTTENANCESS", "Parking brake", ""}}});
    installed("EUROPE", "AUDO");
    installed("EUROPE", "BERN");
    installed("ASIA", "KIMO");
    installed("SERVICE", "DPF");
    installed("SERVICE", "EPB");
    file("SCAN/EUROPE/AUDO/EN/AUDO_EN.pdf", "%PDF");
    file("SCAN/ASIA/KIMO/EN/KIMO_EN.pdf", "%PDF");
    file("SCAN/SERVICE/DPF/EN/DPF RESET_EN.pdf", "%PDF");  // the reset manual of the DPF make
    file("SCAN/SERVICE/EPB/EN/EPB_DE.pdf", "%PDF");        // not the user's language
    scan(catalogue_);
  }

  std::vector<std::string> listed(ManualListModel& model) {
    model.Refresh();
    std::vector<std::string> out;
    for (const auto& p : model.Pages())
      for (const auto& b : p.buttons) out.push_back(p.label + ":" + b.make);
    return out;
  }

  VehicleCatalogue catalogue_;
};

TEST_F(ManualListModelTest, MakesWithAManualByRegionOnlyWhileAViewerCanShowThem) {
  ManualListModel::Environment none;
  ManualListModel noViewer(catalogue_, none);
  EXPECT_TRUE(listed(noViewer).empty());
  EXPECT_NE(noViewer.EmptyText().find("tools\\pdf\\pdfreader.exe"), std::string::npos);

  ManualListModel::Environment desktop;
  desktop.desktopPdfViewer = true;
  ManualListModel withDesktop(catalogue_, desktop);
  const std::vector<std::string> expected = {"Europe:AUDO", "Asia:KIMO", "Service:DPF"};
  EXPECT_EQ(listed(withDesktop), expected);
  EXPECT_EQ(withDesktop.ManualPath(2, 0), root_ + "SCAN/SERVICE/DPF/EN/DPF RESET_EN.pdf");
  EXPECT_EQ(withDesktop.ManualPath(2, 1), "");
  EXPECT_EQ(withDesktop.ManualPath(3, 0), "");

  // The program folder's viewer is enough on its own.
  file("tools/PDF/PDFReader.exe", "#!/bin/sh\n");
  EXPECT_EQ(listed(noViewer), expected);

  // Without a viewer in the program folder the desktop shows it.
  platform::DeleteFolderTree(path("tools"));
  EXPECT_EQ(withDesktop.Open(0, 0).kind, ManualOpenResult::Kind::OpenWithDesktop);
  EXPECT_EQ(withDesktop.Open(0, 5).kind, ManualOpenResult::Kind::Invalid);
}

}  // namespace
}  // namespace torqwin::core
