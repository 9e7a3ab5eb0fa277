// The makes' PDF manuals and the viewer that shows them: the launch screen's manual button and
// the manuals screen open a manual the same way. The program folder's viewer
// ("tools\pdf\pdfreader.exe") reads the manual's path from the hand-over file
// "TOOLS\PDF\PDFINFO.txt"; without that viewer the desktop's PDF viewer shows the file (the view
// opens it). User-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace torqwin::platform {
class Process;
}

namespace torqwin::core {

inline constexpr uint32_t kTextViewerMissing = 0x1000091A;  // "Please confirm if there is this file:"

inline constexpr const char* kViewerCheckName = "tools\\PDF\\PDFReader.exe";
inline constexpr const char* kViewerStartName = "tools\\pdf\\pdfreader.exe";
inline constexpr const char* kViewerInfoName = "TOOLS\\PDF\\PDFINFO.txt";
inline constexpr const char* kViewerProcessName = "PDFREADER.EXE";

// How a manual is shown.
enum class ManualViewer {
  Invalid = 0,    // not at all
  ProgramFolder,  // "tools\pdf\pdfreader.exe" of the program folder
  Desktop,        // the desktop's PDF viewer, opened by the view (no viewer in the program folder)
};

// The viewer a manual would be shown with: the program folder's when it is there, else the
// desktop's when `desktopPdfViewer` (the user interface can open PDF files), else none.
ManualViewer AvailableManualViewer(bool desktopPdfViewer);

struct ManualOpenResult {
  enum class Kind { Invalid = 0, Started, OpenWithDesktop, Failed };
  Kind kind = Kind::Invalid;
  std::string manualPath;                     // OpenWithDesktop: the file to open
  std::string message;                        // Failed: the text to show
  std::shared_ptr<platform::Process> viewer;  // Started: the viewer's process
};

// Text by id with its English fallback (the caller's text service).
using ManualText = std::function<std::string(uint32_t id, std::string_view fallback)>;

// Writes the hand-over file naming `manualPath`, ends a running viewer (one shows one manual)
// and starts the program folder's viewer; without it, and with `desktopPdfViewer`, the result
// asks the view to open the file with the desktop's viewer.
ManualOpenResult OpenManualFile(const std::string& manualPath, bool desktopPdfViewer, const ManualText& text);

// Ends every running program folder's viewer (the exit of the program from a screen that
// opened one). Returns how many were ended.
int CloseManualViewers();

}  // namespace torqwin::core
