// CMsgView (screen 164): the message of request 60 with up to five answer buttons on the button
// bar (commands 3012-3016). The text is centred while it fits and scrolls when it does not; the
// text is a focus stop of its own, so arrow and page keys scroll a long text.
#pragma once

#include "core/screens/message_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

class QScrollArea;

namespace torqwin::ui {

class MessageText;

class CMsgView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kMessage;
  CMsgView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  bool hasBack() const override { return false; }
  const core::MessageModel& model() const { return model_; }
  QString messageText() const;

 protected:
  void onMsgSlot(int slot) override;
  QRect listRect() const override { return QRect(); }
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  // Text, title and answer buttons from the model.
  void updateWidgets();
  void placeButtons();
  void focusFirstSlot();

  core::MessageModel model_;
  QScrollArea* scroll_ = nullptr;
  MessageText* text_ = nullptr;
};

}  // namespace torqwin::ui
