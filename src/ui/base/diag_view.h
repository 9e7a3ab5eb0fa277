// CDiagView: the base of the screens that show a display request. It records the request code
// at activation, owns the paged list, and gives the screen contract: LoadRequest reads the
// request from the display buffer, SendAnswer writes the answer and releases the channel.
#pragma once

#include "core/channel/screen_channel.h"
#include "core/screens/multi_list.h"
#include "ui/base/form_view_ex.h"

namespace torqwin::ui {

class CMultiCtrl;

// The database text decoder for payload strings (an undecodable text shows empty).
core::TextDecoder databaseTextDecoder();

class CDiagView : public CFormViewEx {
  Q_OBJECT
 public:
  // `channel` is the display channel the screen reads its requests from and answers through
  // (the shell's channel; a plain buffer in tests). It outlives the view.
  CDiagView(int templateId, IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  bool hasBack() const override { return true; }
  // The list counts as its page only the rows above the covered strip.
  void setBottomCover(int pixels) override;

  void LoadRequest() override = 0;
  virtual void SendAnswer() { ReleaseChannel(); }
  void ReleaseChannel();
  // Byte 2 of the buffer equals the code this screen was activated with.
  bool IsCurrentRequest() const;
  // 3002-3005 off; then 3002 on when the list is not on its first page, 3003 when not on its last.
  void UpdatePagingButtons();
  // After a page change: 3002 and 3003 as above; OK and Print keep their state.
  void refreshPagingButtons();

  CMultiCtrl* list() const { return list_; }
  int requestCode() const { return requestCode_; }
  core::IScreenChannel& channel() const { return channel_; }

 protected:
  // The list is made at the first activation (or earlier, by a screen's createWidgets);
  // screens that draw it from a model's list pass it.
  virtual core::MultiList* modelList() { return nullptr; }
  CMultiCtrl* ensureList();
  void onBack() override;
  void onPageUp() override;
  void onPageDown() override;
  void onPrint() override {}
  void resizeEvent(QResizeEvent* event) override;
  // The screen opens on a visible current row: the list takes the focus now and again once the
  // switch has shown the screen, unless something else of the window (a button the technician
  // pressed meanwhile) holds it by then.
  void focusListOnOpen();
  // Where the list stands in the view.
  virtual QRect listRect() const { return rect(); }
  // listRect, capped in width when it is the whole view.
  QRect shownListRect() const;

 private:
  void loadVehicleLogo();

  core::IScreenChannel& channel_;
  void coverList();

  CMultiCtrl* list_ = nullptr;
  int requestCode_ = -1;
  int bottomCover_ = 0;
};

}  // namespace torqwin::ui
