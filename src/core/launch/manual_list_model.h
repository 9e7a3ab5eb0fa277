// The manuals screen (505, CManualView) without its widgets: the installed makes that have a
// PDF manual, one page per region with the make's logo and name, and the opening of a manual in
// the program folder's viewer or the desktop's (the launch screen's rule and viewer, see
// manual_viewer.h). A make is listed when the catalogue lists it and the launch screen would
// offer its manual: "<MAKE>_<LANG>.pdf" (or the "DPF" reset manual) in its software folder and a
// viewer to show it. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/catalogue/selection_model.h"
#include "core/launch/manual_viewer.h"

namespace torqwin::core {

inline constexpr uint32_t kTextManualTitle = 0x10090007;  // "Manual"
inline constexpr uint32_t kTextNoManuals = 0x10090040;    // "No manual is installed."

class ManualListModel {
 public:
  struct Environment {
    ManualText text;                // empty: the text service with the fallback
    bool desktopPdfViewer = false;  // the user interface can open PDF files
  };

  explicit ManualListModel(VehicleCatalogue& catalogue);
  ManualListModel(VehicleCatalogue& catalogue, Environment env);
  ~ManualListModel();

  // Screen shown: rescans when the catalogue asks for it, then lists the manuals anew.
  void Refresh();

  // One page per region label (regions of the same name share a page), in catalogue order;
  // every button's softwareFolder is its language folder.
  const std::vector<SelectionPage>& Pages() const { return pages_; }
  SelectionPage* Page(int page);
  int CurrentPage() const { return currentPage_; }
  bool SelectPage(int page);
  void SetViewport(int width, int height);
  size_t ManualCount() const;
  // The manual of a button (empty when there is no such button).
  std::string ManualPath(int page, int index) const;

  std::string Title() const;
  // Shown when nothing is listed.
  std::string EmptyText() const;

  // Opens the focused button's manual of the current page (Enter, a click), or button `index`.
  // An Invalid result when there is no such button.
  ManualOpenResult OpenFocused();
  ManualOpenResult Open(int page, int index);

  // True while the viewer this screen started is running.
  bool ViewerOpen();
  // Ends the viewer this screen started, and any other program folder's viewer (one viewer
  // shows one manual at a time).
  void CloseViewer();

 private:
  std::string Text(uint32_t id, std::string_view fallback) const;

  VehicleCatalogue& catalogue_;
  Environment env_;
  std::vector<SelectionPage> pages_;
  std::vector<std::vector<std::string>> manuals_;  // per page, per button
  int currentPage_ = 0;
  int viewportWidth_ = 0;
  int viewportHeight_ = 0;
  std::shared_ptr<platform::Process> viewer_;
};

}  // namespace torqwin::core
