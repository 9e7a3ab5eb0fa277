// A comma-decimal locale ("de_DE.UTF-8") for tests of locale-independent numbers: the system's
// own when it has one, else compiled into a private folder with localedef (package "locales")
// and found through LOCPATH. Nothing is installed system-wide.
#pragma once

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
  static std::string reason = [] {
    if (std::setlocale(LC_NUMERIC, kCommaLocale)) {
      std::setlocale(LC_NUMERIC, "C");
      return std::string();
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/torqwin-locale-XXXXXX";
    if (!::mkdtemp(folder.data())) return std::string("no temporary folder for the locale");
    static std::string made;
    made = folder;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/" + kCommaLocale + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ::setenv("LOCPATH", folder.c_str(), 1);
    if (!std::setlocale(LC_NUMERIC, kCommaLocale)) {
      return std::string("the machine cannot make the locale ") + kCommaLocale +
             " (localedef of package \"locales\" exited with " + std::to_string(status) + ")";
    }
    std::setlocale(LC_NUMERIC, "C");
    return std::string();
  }();
  return reason;
}

}  // namespace torqwin::locale_test
