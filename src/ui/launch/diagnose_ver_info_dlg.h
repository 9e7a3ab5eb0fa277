// CDiagnoseVerInfoDlg: the VCI's versions (system name, loader version, serial number,
// communication program version), read when the dialog opens. Reached from the launch screen's
// "VCI info" button. The reads and what they store go through core::VersionInfoModel. Lives for
// one exec(); user-interface thread only.
#pragma once

#include <QDialog>
#include <functional>

#include "core/vci/vci_commands.h"

namespace torqwin::core {
class DiagnosisSession;
}

class QLabel;

namespace torqwin::ui {

class SkinButton;

class CDiagnoseVerInfoDlg : public QDialog {
  Q_OBJECT
 public:
  struct Options {
    core::VciTimings timings;
    // State of the VCI's Wi-Fi network (3 connected, 0 no wireless service); null asks the
    // shell's wireless service (core::WirelessService()) for the settings::kWifiNetwork network.
    std::function<int()> queryWifiState;
    bool readOnShow = true;
    // A page of another screen (the settings screen's "System Information") rather than a
    // dialog: no OK button, and the page reads when it is opened.
    bool embedded = false;
    // The running diagnosis: its run mode (the read may leave demonstration mode); none: a
    // diagnosis run.
    core::DiagnosisSession* session = nullptr;
  };

  explicit CDiagnoseVerInfoDlg(QWidget* parent = nullptr);
  CDiagnoseVerInfoDlg(Options options, QWidget* parent = nullptr);

  // Reads the versions and shows them (run once the dialog is painted).
  void OnReadVer();
  QString fieldText(int index) const;
  QLabel* messageLabel() const { return message_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Options options_;
  QLabel* message_ = nullptr;
  QLabel* values_[4] = {};
  SkinButton* close_ = nullptr;
  bool read_ = false;
};

}  // namespace torqwin::ui
