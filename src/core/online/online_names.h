// Names that come from the software server and end up naming files, folders or settings keys on
// this machine, and the places below the program folder that the online services use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torqwin::core {

// True for a single path component the server may choose: not empty, not "." or "..", no "/" or
// "\", no control character (bytes below 0x20 and 0x7F). Guards file names and `SoftwareCode`
// where it names a logo file or a settings key.
bool IsSafeServerName(std::string_view name);

// The local file name of a server path: the text after its last "/" or "\" (the whole value when
// it holds neither); nothing when that is not a safe name. The store's archives and the client
// package are both named by this one function.
std::optional<std::string> PackageFileName(std::string_view fullPathFileName);

// The server's name of a package, as its download address ends: the text after the last "/" of
// FullPathFileName, which may still hold "\" folders ("Client\Tracmon_V9.0.exe"); the address
// makes them "/". Nothing when the local file name of the same path is refused, or when a part is
// "." or "..".
std::optional<std::string> RemoteFileName(std::string_view fullPathFileName);

// The file token of a server path: the part between its first and its second underscore; empty
// with fewer than two underscores ("Scan_BENZ_V10.20.zip" -> "BENZ").
std::string FileTokenOf(std::string_view fullPathFileName);

// Folders below the program folder (which ends with a separator).
std::string DownloadFolder(const std::string& programFolder);    // "download/"
std::string UpdateTempFolder(const std::string& programFolder);  // "Update_Temp/"

// Start-up clean-up: "Update_Temp" and "download" are emptied and removed (links inside are
// removed, never followed). True when neither is left.
bool CleanOnlineFolders(const std::string& programFolder);

}  // namespace torqwin::core
