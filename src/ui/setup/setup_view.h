// CSetupView: the settings screen (295). A side list of entries and, beside it, the page of the
// selected entry: language (grid of installed languages), run mode, units, window size, log and
// system information. Confirm (3004) applies the visible page only, then the previous screen
// shows; Back leaves without applying. "VCI Connect" hosts CCheckConnectDlg; the "Update" page is
// the client update (CUpdateDlg); its hand-over to the updater ends the shell (message 3011). A thin
// view over core::SetupModel. User-interface thread only.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/setup/setup_model.h"
#include "ui/base/form_view_ex.h"
#include "ui/support/link_check_page.h"
#include "ui/support/support_bundle_task.h"

class QAbstractButton;
class QButtonGroup;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace torqwin::core {
class SettingsStore;
struct UpdaterStart;
}  // namespace torqwin::core

namespace torqwin::ui {

class CCheckConnectDlg;
class CUpdateDlg;
class CDiagnoseVerInfoDlg;
class LinkCheckPage;

class CSetupView : public CFormViewEx {
  Q_OBJECT
 public:
  // How the Update page starts the updater (tests replace it; default: core::StartUpdater).
  using UpdaterStarter = std::function<bool(const core::UpdaterStart&, std::string*)>;

  CSetupView(IFrameContext* frame, QWidget* parent = nullptr);
  CSetupView(IFrameContext* frame, core::SettingsStore& store, QWidget* parent = nullptr,
             UpdaterStarter startUpdater = {});
  // The link check page's options and the support bundle's file chooser, for tests.
  struct SupportHooks {
    LinkCheckPage::Options linkCheck;
    SupportBundleTask::PathChooser choosePath;
  };
  CSetupView(IFrameContext* frame, core::SettingsStore& store, SupportHooks hooks, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  bool hasBack() const override { return true; }
  bool handlesCommand(int id) const override;

  // Selects a side-list entry (as a click or the arrow keys do).
  void selectEntry(core::SetupEntry entry);
  QListWidget* sideList() const { return list_; }
  // The two buttons of a two-button page (run mode, units, window size, log).
  QAbstractButton* pageButton(core::SetupEntry page, int index) const;
  // The language page's buttons, in the order of the installed languages.
  const std::vector<QAbstractButton*>& languageButtons() const { return languageButtons_; }
  QPushButton* readVersionsButton() const { return readVersions_; }
  CDiagnoseVerInfoDlg* versionsPage() const { return versions_; }
  CCheckConnectDlg* checkConnectPage() const { return checkConnect_; }
  LinkCheckPage* linkCheckPage() const { return linkCheck_; }
  QPushButton* supportBundleButton() const { return supportBundle_; }
  // System Information's button: asks where and saves the support bundle (tests set the chooser
  // and the link check's options before the screen is created; see SupportBundleTask).
  void saveSupportBundle();
  CUpdateDlg* updatePage() const { return update_; }
  // Message 3011 of the Update page (the updater has been started): a running diagnosis ends and
  // the shell ends through its exit sequence; the updater starts it again.
  void onUpdaterStarted();
  const core::SetupModel& model() const { return model_; }

 protected:
  void leaveScreen() override;
  void onBack() override;
  void onOk() override;
  void onPageUp() override;
  void onPageDown() override;
  // Enter confirms where the focused widget does not take it (side list, page buttons).
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void rebuildLanguages();
  QWidget* createUpdatePage();
  QWidget* twoButtonPage(core::SetupEntry page, int firstId, const QString& first, int secondId, const QString& second);

  core::SetupModel model_;
  QListWidget* list_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QScrollArea* languageArea_ = nullptr;
  QWidget* languageGrid_ = nullptr;
  QButtonGroup* languageGroup_ = nullptr;
  std::vector<QAbstractButton*> languageButtons_;
  std::array<QButtonGroup*, 4> groups_{};  // run mode, units, window size, log
  QButtonGroup* textSizeGroup_ = nullptr;  // small, normal, large (on the window-size page)
  void addTextSizeChoices(QWidget* page);
  QPushButton* readVersions_ = nullptr;
  CCheckConnectDlg* checkConnect_ = nullptr;
  UpdaterStarter startUpdater_;
  CUpdateDlg* update_ = nullptr;
  LinkCheckPage::Options linkCheckOptions_;
  SupportBundleTask::PathChooser bundlePathChooser_;
  LinkCheckPage* linkCheck_ = nullptr;
  QPushButton* supportBundle_ = nullptr;
  CDiagnoseVerInfoDlg* versions_ = nullptr;
};

}  // namespace torqwin::ui
