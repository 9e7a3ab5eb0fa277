#include "core/vehicledata/vehicle_data_context.h"

#include <mutex>

namespace torqwin::core {
namespace {

struct Context {
  std::mutex mutex;
  std::string directory;
  double expectedVersion = 1.01;
  std::string language = "EN";
  int encoding = 0;
  int codePage = 0;
  IMessageBox* box = nullptr;
};

Context& context() {
  static Context c;
  return c;
}

}  // namespace

void SetVehicleDataDirectory(const std::string& directory) {
  std::lock_guard lock(context().mutex);
  context().directory = directory;
}
std::string GetVehicleDataDirectory() {
  std::lock_guard lock(context().mutex);
  return context().directory;
}

void SetExpectedDbVersion(double version) {
  std::lock_guard lock(context().mutex);
  context().expectedVersion = version;
}
double GetExpectedDbVersion() {
  std::lock_guard lock(context().mutex);
  return context().expectedVersion;
}

void SetVehicleDataLanguage(const std::string& code) {
  std::lock_guard lock(context().mutex);
  context().language = code.empty() ? "EN" : code;
}
std::string GetVehicleDataLanguage() {
  std::lock_guard lock(context().mutex);
  return context().language;
}

void SetDbTextEncoding(int encoding) {
  std::lock_guard lock(context().mutex);
  context().encoding = encoding;
}
int GetDbTextEncoding() {
  std::lock_guard lock(context().mutex);
  return context().encoding;
}

void SetDbCodePage(int codePage) {
  std::lock_guard lock(context().mutex);
  context().codePage = codePage;
}
int GetDbCodePage() {
  std::lock_guard lock(context().mutex);
  return context().codePage;
}

void SetVehicleDataMessageBox(IMessageBox* box) {
  std::lock_guard lock(context().mutex);
  context().box = box;
}
IMessageBox* GetVehicleDataMessageBox() {
  std::lock_guard lock(context().mutex);
  return context().box;
}

}  // namespace torqwin::core
