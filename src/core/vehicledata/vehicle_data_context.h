// The process-wide values the vehicle data readers depend on. They are owned elsewhere (the
// display channel sets the vehicle data directory and the expected database version, the launch
// starts the diagnostic program, start-up sets the language, the storage language and the
// database text encoding) and reach the readers only through these functions, so the readers do
// not depend on those services.
// Read and written on the user-interface thread.
#pragma once

#include <memory>
#include <string>

namespace torqwin::platform {
class Process;
}

namespace torqwin::core {

class IMessageBox;

// Folder of the running vehicle software; file names are resolved below it.
void SetVehicleDataDirectory(const std::string& directory);
std::string GetVehicleDataDirectory();

// Database format version a header must carry (default 1.01).
void SetExpectedDbVersion(double version);
double GetExpectedDbVersion();

// The diagnostic program running now (empty when none runs): a table found missing is looked
// for again once it changes.
std::shared_ptr<platform::Process> GetDiagnosticProgram();

// Two-letter code of the user language that prefixes table names ("EN" when none is set).
void SetVehicleDataLanguage(const std::string& code);
std::string GetVehicleDataLanguage();

// How narrow database texts are encoded: 0 UTF-8, 1 the code page of the current language.
void SetDbTextEncoding(int encoding);
int GetDbTextEncoding();

// Windows code page of the current language (936, 1251, ...), used with encoding 1.
void SetDbCodePage(int codePage);
int GetDbCodePage();

// Where the database reader reports header errors; none (the default) shows nothing.
// The box is not owned and must outlive its use.
void SetVehicleDataMessageBox(IMessageBox* box);
IMessageBox* GetVehicleDataMessageBox();

}  // namespace torqwin::core
