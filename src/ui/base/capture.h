// Screen capture for printing (16-bit bitmap in "print/") and snapshots (PNG in "Snapshot/").
#pragma once

#include <QString>

class QWidget;

namespace torqwin::core {
class DiagnosisSession;
}

namespace torqwin::ui {

// Captures the primary screen (the main window where the screen cannot be read) into
// program folder + "print/" + name + "_DDHHMMSS.bmp"; returns the file name, empty on failure.
QString CaptureScreen(const QString& name, QWidget* mainWindow);
// Saves the main window's area as PNG in program folder + "Snapshot/"; empty on failure.
QString saveSnapshot(QWidget* mainWindow, core::DiagnosisSession* session = nullptr);

}  // namespace torqwin::ui
