// CListScreenView: the base of the diagnostic screens that are one list over their model (the
// multiple selection, the file selection, the quick test). It owns the list's rows (the model
// fills them, the list draws them), hands a click on a row and Enter or Space on the focus row to
// the screen, reads every request the same way and draws in one updateWidgets: the paging
// buttons, the screen's own commands, the frame's command states, the list. A screen gives what
// is its own through the hooks below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/screens/multi_list.h"
#include "ui/base/diag_view.h"

namespace torqwin::ui {

class CListScreenView : public CDiagView {
  Q_OBJECT
 public:
  // Each request: the list's page capacity, the model's reading, the title (the request's, else
  // the screen's default text); then the help text and the focus row where the request gives
  // them, the widgets, and the keyboard focus on the list when the request gave a focus row.
  void LoadRequest() override;

 protected:
  // `titleText` (or `titleFallback` without texts) is the screen's title when a request sends none.
  CListScreenView(int templateId, uint32_t titleText, const char* titleFallback, IFrameContext* frame,
                  core::IScreenChannel& channel, QWidget* parent);

  // What a request shows besides its rows.
  struct Shown {
    std::string title;                // empty: the screen's default title
    std::optional<std::string> help;  // the help information bar's text; none: the bar is left as it is
    int focusRow = -1;                // -1: the focus row and the keyboard focus are left as they are
  };
  // The model reads the request in the buffer (a screen sets its columns up after it here).
  virtual Shown readRequest() = 0;
  // A click on a row; Enter or Space on the focus row does the same unless activateRow differs.
  virtual void click(int row) = 0;
  virtual void activateRow(int row) { click(row); }
  // The paging commands page through the model (true); by default (false) the list pages alone.
  virtual bool pageModel(bool down) {
    (void)down;
    return false;
  }
  // The list was paged by its own keys (its paging buttons already follow).
  virtual void listPaged() {}
  // The screen's own commands and buttons, set between the paging buttons and the frame's refresh.
  virtual void updateCommands() {}

  core::MultiList* modelList() override { return &items_; }
  void onPageUp() override;
  void onPageDown() override;
  void updateWidgets();

  core::MultiList items_;

 private:
  uint32_t titleText_;
  const char* titleFallback_;
};

}  // namespace torqwin::ui
