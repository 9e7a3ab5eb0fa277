/*
 * Builds the link settings in layers: the defaults of LinkConfig, then usable attributes of the
 * XML section, then an environment override. The readers leave their target alone when a value is
 * missing or unusable, so a bad entry in the file costs only that one setting.
 */
#include <cctype>
#include <cstdlib>
#include <string>
#include <tinyxml2.h>

#include "core/settings/settings_catalogue.h"
#include "link_transport.h"

namespace torqwin::link {
namespace {

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

namespace settings = core::settings;

void readText(const tinyxml2::XMLElement* e, const settings::TextSetting& s, std::string& out) {
  // An empty attribute counts as missing. The key is copied into a std::string because Attribute
  // needs a terminated string.
  if (const char* v = e->Attribute(std::string(s.key).c_str()); v && *v) out = v;
}

void readInt(const tinyxml2::XMLElement* e, const settings::IntSetting& s, int& out) {
  int v = 0;
  // A number outside the setting's range is dropped, not clamped, so the earlier value stays.
  if (e->QueryIntAttribute(std::string(s.key).c_str(), &v) == tinyxml2::XML_SUCCESS && v >= s.min && v <= s.max)
    out = v;
}

// The element of a section ("A\B": child B of child A of the root); null when missing.
const tinyxml2::XMLElement* findSection(const tinyxml2::XMLDocument& doc, std::string_view section) {
  const tinyxml2::XMLElement* e = doc.RootElement();
  // Each round takes one name off the front and steps into that child; an empty section gives the
  // root itself.
  while (e && !section.empty()) {
    const size_t end = section.find('\\');
    e = e->FirstChildElement(std::string(section.substr(0, end)).c_str());
    section = end == std::string_view::npos ? std::string_view() : section.substr(end + 1);
  }
  return e;
}

}  // namespace

LinkConfig LoadLinkConfig(const std::string& folder) {
  LinkConfig config;
  tinyxml2::XMLDocument doc;
  const std::string path = folder + "Config.xml";
  if (doc.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS && doc.RootElement()) {
    if (const auto* vci = findSection(doc, settings::kVciSection)) {
      readText(vci, settings::kVciTransport, config.transport);
      readText(vci, settings::kVciDevice, config.device);
      readInt(vci, settings::kVciBaud, config.baud);
      readText(vci, settings::kVciHost, config.host);
      readText(vci, settings::kVciPort, config.port);
      readInt(vci, settings::kVciConnectTimeout, config.connectTimeoutMs);
      readInt(vci, settings::kVciWriteTimeout, config.writeTimeoutMs);
    }
  }
  config.transport = lower(config.transport);
  // The serial device wins when both variables are set; the baud rate still comes from the file or
  // default.
  if (const char* device = std::getenv("TORQWIN_VCI_DEVICE"); device && *device) {
    config.transport = "serial";
    config.device = device;
  } else if (const char* tcp = std::getenv("TORQWIN_VCI_TCP"); tcp && *tcp) {
    const std::string value = tcp;
    const auto colon = value.rfind(':');
    // The last colon splits, so "::1:35000" gives host "::1" and port "35000". Without a host or a
    // port the value is ignored.
    if (colon != std::string::npos && colon > 0 && colon + 1 < value.size()) {
      config.transport = "tcp";
      config.host = value.substr(0, colon);
      config.port = value.substr(colon + 1);
    }
  }
  return config;
}

}  // namespace torqwin::link
