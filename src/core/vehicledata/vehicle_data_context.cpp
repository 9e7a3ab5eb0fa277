#include "core/vehicledata/vehicle_data_context.h"

#include <atomic>

#include "core/settings/text_encoding.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"

// Each value has one owner: the session values (directory, expected version, program), the
// text service (language) and the database text encoding with its code page. These functions
// read and write the owner's value, so the readers always see what the rest of the shell set.
namespace torqwin::core {
namespace {
std::atomic<IMessageBox*> g_box{nullptr};
}  // namespace

void SetVehicleDataDirectory(const std::string& directory) { CurrentSession().vehicleDataDirectory = directory; }
std::string GetVehicleDataDirectory() { return CurrentSession().vehicleDataDirectory; }

void SetExpectedDbVersion(double version) { CurrentSession().expectedDatabaseVersion = version; }
double GetExpectedDbVersion() { return CurrentSession().expectedDatabaseVersion; }

std::shared_ptr<platform::Process> GetDiagnosticProgram() { return CurrentSession().diagnosticProcess; }

void SetVehicleDataLanguage(const std::string& code) { CResAPI::SetLanguage(code.empty() ? "EN" : code); }
std::string GetVehicleDataLanguage() {
  const std::string code = CResAPI::GetLanguage();
  return code.empty() ? "EN" : code;
}

void SetDbTextEncoding(int encoding) { SetDatabaseTextEncoding(encoding); }
int GetDbTextEncoding() { return DatabaseTextEncoding(); }

void SetDbCodePage(int codePage) { SetCurrentCodePage(codePage); }
int GetDbCodePage() { return CurrentCodePage(); }

void SetVehicleDataMessageBox(IMessageBox* box) { g_box = box; }
IMessageBox* GetVehicleDataMessageBox() { return g_box; }

}  // namespace torqwin::core
