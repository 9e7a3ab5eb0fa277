// What the software store hands to its detail page (screen 476) before it switches there: the
// item's logo, name and version, and its two texts from the software server (UTF-8).
#pragma once

#include <string>

namespace torqwin::core {

struct StoreItemDetails {
  std::string logoPath;
  std::string name;
  std::string version;  // as shown ("V1.00")
  std::string first;
  std::string second;
};

}  // namespace torqwin::core
