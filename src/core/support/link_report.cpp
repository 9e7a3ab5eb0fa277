// The link check's report as text, and the texts it is made of.
#include <algorithm>

#include "core/support/link_doctor.h"
#include "core/support/support_texts.h"
#include "core/texts/res_api.h"

namespace torqwin::core {

namespace support_text {

std::string Get(const Text& text) { return TextOr(text.id, text.english); }

// Replaces %1 to %9 by position, so "%2:%1" with "a" and "b" gives "b:a". The pattern is read once
// and inserted text is not scanned again, so a % inside an argument stays as it is.
std::string Fill(std::string_view pattern, std::initializer_list<std::string> args) {
  std::string out;
  out.reserve(pattern.size() + 32);
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const size_t index = static_cast<size_t>(pattern[i + 1] - '1');
      // A placeholder without a matching argument is copied as it stands, for example "%3" when
      // two arguments are given.
      if (index < args.size()) {
        out += *(args.begin() + index);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace support_text

namespace txt = support_text;

std::string StatusWord(CheckStatus status) {
  switch (status) {
    case CheckStatus::Pass: return txt::Get(txt::kPass);
    case CheckStatus::Warning: return txt::Get(txt::kWarn);
    case CheckStatus::Failure: return txt::Get(txt::kFail);
    // Leaves the switch, so the return below serves Skipped and also a value outside the
    // enumeration.
    case CheckStatus::Skipped: break;
  }
  return txt::Get(txt::kSkip);
}

std::string FormatLinkReport(const LinkReport& report) {
  std::string out = txt::Get(txt::kTitle) + "  " + report.time + "\n";
  if (report.link.transport == "tcp")
    out += txt::Get(txt::kLinkTcp, {report.link.host, report.link.port}) + "\n";
  else
    out += txt::Get(txt::kLinkSerial, {report.link.device, std::to_string(report.link.baud)}) + "\n";
  out += "\n" + txt::Get(txt::kDevices) + "\n";
  if (report.devices.empty()) out += "  " + txt::Get(txt::kNoDevices) + "\n";
  for (const auto& d : report.devices) {
    out += "  " + d.node + "  " + d.kind;
    // The blank goes in only when both parts are there; two empty parts give an empty name, which
    // is then left out.
    const std::string name = d.vendor + (d.vendor.empty() || d.product.empty() ? "" : " ") + d.product;
    if (!name.empty()) out += "  " + name;
    if (!d.vendorId.empty()) out += " (" + d.vendorId + ":" + d.productId + ")";
    out += "\n";
  }
  out += "\n" + txt::Get(txt::kChecks) + "\n";
  // The longest name sets the column: with names of 6 and 10 characters width is 10, and each name
  // with its colon is padded to 11.
  size_t width = 0;
  for (const auto& c : report.checks) width = std::max(width, c.name.size());
  for (const auto& c : report.checks) {
    std::string word = StatusWord(c.status);
    word.resize(std::max<size_t>(word.size(), 4), ' ');
    std::string name = c.name + ":";
    name.resize(std::max(name.size(), width + 1), ' ');
    out += "  " + word + "  " + name + " " + c.detail + "\n";
    // Eight blanks are the indent (2), the padded status word (4) and the gap after it (2), so the
    // fix starts under the check's name.
    if (!c.fix.empty()) out += std::string(8, ' ') + txt::Get(txt::kFix) + " " + c.fix + "\n";
  }
  out += "\n";
  if (report.stopped) out += txt::Get(txt::kStopped) + "\n";
  out += txt::Get(report.linkWorks ? txt::kWorks : txt::kFails) + "\n";
  return out;
}

}  // namespace torqwin::core
