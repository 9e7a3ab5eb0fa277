// A comma-decimal locale ("de_DE.UTF-8") for tests of locale-independent numbers: the system's
// own when it has one, else compiled with localedef (package "locales") once into the build tree
// and found through LOCPATH. Nothing is installed system-wide.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace torqwin::locale_test {

inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

// True when "%.1f" of 8.9 now gives "8,9".
inline bool CommaDecimalActive() {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 8.9);
  return std::string(text) == "8,9";
}

// Makes the comma-decimal locale available to setlocale (setting LOCPATH when it had to be
// built). Returns an empty text on success, else why the machine cannot make it.
inline std::string PrepareCommaLocale() {
  static const std::string reason = [] {
    const auto usable = [] {
      if (!std::setlocale(LC_NUMERIC, kCommaLocale)) return false;
      std::setlocale(LC_NUMERIC, "C");
      return true;
    };
    if (usable()) return std::string();
#ifdef TORQWIN_BUILD_DIR
    const std::string shared = std::string(TORQWIN_BUILD_DIR) + "/comma-locale";
#else
    const std::string shared = std::filesystem::temp_directory_path().string() + "/torqwin-comma-locale";
#endif
    // glibc remembers a locale it did not find: LOCPATH is set only once the locale is there.
    int status = 0;
    if (!std::filesystem::exists(shared + "/" + kCommaLocale + "/LC_NUMERIC")) {
      // Built beside the shared folder and moved into place whole, so tests running side by side
      // never see half a locale.
      std::string fresh = shared + "-XXXXXX";
      if (!::mkdtemp(fresh.data())) return std::string("no folder for the locale beside ") + shared;
      const std::string command = "localedef -i de_DE -f UTF-8 '" + fresh + "/" + kCommaLocale + "' >/dev/null 2>&1";
      status = std::system(command.c_str());
      std::error_code ec;
      if (!std::filesystem::exists(shared + "/" + kCommaLocale + "/LC_NUMERIC"))
        std::filesystem::remove_all(shared, ec);  // what a failed build left
      if (std::rename(fresh.c_str(), shared.c_str()) != 0) std::filesystem::remove_all(fresh, ec);
    }
    ::setenv("LOCPATH", shared.c_str(), 1);
    if (usable()) return std::string();
    return std::string("the machine cannot make the locale ") + kCommaLocale +
           " (localedef of package \"locales\" exited with " + std::to_string(status) + ")";
  }();
  return reason;
}

}  // namespace torqwin::locale_test
