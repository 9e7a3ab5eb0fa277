/*
 * Decides which viewer can show a manual, opens it and ends running viewers. OpenManualFile()
 * writes the hand-over file and ends the old viewer before it starts the new one, so the path is
 * in place when that one reads it.
 */
#include "core/launch/manual_viewer.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace torqwin::core {

ManualViewer AvailableManualViewer(bool desktopPdfViewer) {
  if (platform::FileExists(platform::ResolvePath(kViewerCheckName))) return ManualViewer::ProgramFolder;
  return desktopPdfViewer ? ManualViewer::Desktop : ManualViewer::Invalid;
}

ManualOpenResult OpenManualFile(const std::string& manualPath, bool desktopPdfViewer, const ManualText& text) {
  ManualOpenResult result;
  // The hand-over file names the manual for the program folder's viewer.
  const std::string info = platform::ResolvePath(kViewerInfoName);
  // Keeps everything up to and including the last slash, so "a/b/c.txt" gives "a/b/"; without a
  // slash npos + 1 wraps to 0 and the folder is empty.
  const std::string infoFolder = info.substr(0, info.find_last_of('/') + 1);
  platform::CreateFolderPath(infoFolder);
  // A path that cannot be converted to the ANSI character set is written unchanged.
  platform::WriteFileAtomically(info, platform::FromUtf8(manualPath, platform::kAnsiCharset).value_or(manualPath));
  const auto running = platform::FindProcessesByName(kViewerProcessName);
  if (!running.empty()) platform::TerminateProcessId(running.front());

  const std::string viewer = platform::ResolvePath(kViewerStartName);
  // With neither viewer present the start below is still tried, and its failure produces the
  // message.
  if (!platform::FileExists(viewer) && desktopPdfViewer) {
    result.kind = ManualOpenResult::Kind::OpenWithDesktop;
    result.manualPath = manualPath;
    return result;
  }
  std::string error;
  if (auto process = platform::Process::Start(viewer, {}, {}, &error)) {
    result.kind = ManualOpenResult::Kind::Started;
    result.viewer = std::move(process);
    return result;
  }
  result.kind = ManualOpenResult::Kind::Failed;
  result.message = text(kTextViewerMissing, "Please confirm if there is this file:") + "\n" +
                   platform::GetProgramFolder() + "\n" + kViewerStartName;
  return result;
}

int CloseManualViewers() {
  int ended = 0;
  for (int pid : platform::FindProcessesByName(kViewerProcessName)) ended += platform::TerminateProcessId(pid) ? 1 : 0;
  return ended;
}

}  // namespace torqwin::core
