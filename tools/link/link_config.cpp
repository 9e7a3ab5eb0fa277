/*
 * Builds the link settings in layers: the defaults of LinkConfig, then the attributes of the VCI
 * element in Config.xml, then environment variables. A layer replaces only values it supplies in
 * usable form, and problems are not reported.
 */
#include <cctype>
#include <cstdlib>
#include <string>
#include <tinyxml2.h>

#include "link_transport.h"

namespace torqwin::link {
namespace {

std::string lower(std::string s) {
  // The cast matters because tolower is undefined for negative char values.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An absent or empty attribute leaves `out` as it was.
void readText(const tinyxml2::XMLElement* e, const char* name, std::string& out) {
  if (const char* v = e->Attribute(name); v && *v) out = v;
}

// Values outside the range are ignored, not clamped: a BAUD of 5000000 keeps the earlier rate.
void readInt(const tinyxml2::XMLElement* e, const char* name, int& out, int low, int high) {
  int v = 0;
  if (e->QueryIntAttribute(name, &v) == tinyxml2::XML_SUCCESS && v >= low && v <= high) out = v;
}

}  // namespace

LinkConfig LoadLinkConfig(const std::string& folder) {
  LinkConfig config;
  tinyxml2::XMLDocument doc;
  // Joined without a separator, so `folder` must end with one.
  const std::string path = folder + "Config.xml";
  if (doc.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS && doc.RootElement()) {
    const auto* common = doc.RootElement()->FirstChildElement("COMMON");
    const auto* vci = common ? common->FirstChildElement("VCI") : nullptr;
    if (vci) {
      readText(vci, "TRANSPORT", config.transport);
      readText(vci, "DEVICE", config.device);
      readInt(vci, "BAUD", config.baud, 1, 4000000);
      readText(vci, "HOST", config.host);
      readText(vci, "PORT", config.port);
      readInt(vci, "CONNECTTIMEOUT", config.connectTimeoutMs, 1, 60000);
      readInt(vci, "WRITETIMEOUT", config.writeTimeoutMs, 1, 60000);
    }
  }
  config.transport = lower(config.transport);
  // A serial device takes precedence; the TCP variable is then not consulted.
  if (const char* device = std::getenv("TORQWIN_VCI_DEVICE"); device && *device) {
    config.transport = "serial";
    config.device = device;
  } else if (const char* tcp = std::getenv("TORQWIN_VCI_TCP"); tcp && *tcp) {
    const std::string value = tcp;
    // Splits at the last colon, so "[::1]:3500" gives host "[::1]" and port "3500". With either
    // side empty, as in "host:", the earlier settings stay.
    const auto colon = value.rfind(':');
    if (colon != std::string::npos && colon > 0 && colon + 1 < value.size()) {
      config.transport = "tcp";
      config.host = value.substr(0, colon);
      config.port = value.substr(colon + 1);
    }
  }
  return config;
}

}  // namespace torqwin::link
