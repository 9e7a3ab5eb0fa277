/*
 * Takes secret values out of a settings document and then out of other text. The document is
 * parsed, stripped of whatever is neither element nor text, and walked from the root, each element
 * passing its secrecy down to its children. The values taken out go into the caller's list, which
 * ScrubSecrets then works from, so the settings have to be redacted before logs or reports are
 * scrubbed.
 */
#include "core/support/redaction.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <tinyxml2.h>

namespace torqwin::core {
namespace {

constexpr std::array<std::string_view, 10> kSecretWords{"PASSWORD", "PASSWD", "PWD",   "PASS",       "KEY",
                                                        "PSK",      "SECRET", "TOKEN", "CREDENTIAL", "AUTH"};

void Redact(tinyxml2::XMLElement* element, bool underSecret, std::vector<std::string>* secrets) {
  // Secrecy is inherited: an attribute "v" on an ITEM inside a KEY element is replaced although
  // neither of its own names matches.
  const bool secret = underSecret || IsSecretName(element->Name());
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
    if (!secret && !IsSecretName(a->Name())) continue;
    // The value is copied before it is overwritten below, as it cannot be read afterwards. With a
    // null list the values are replaced without being collected.
    if (secrets && a->Value() && *a->Value()) secrets->emplace_back(a->Value());
    // SetAttribute replaces the value of the attribute in place.
    element->SetAttribute(a->Name(), kRedacted);
  }
  if (secret) {
    for (tinyxml2::XMLNode* child = element->FirstChild(); child != nullptr; child = child->NextSibling()) {
      if (tinyxml2::XMLText* text = child->ToText()) {
        if (secrets && text->Value() && *text->Value()) secrets->emplace_back(text->Value());
        text->SetValue(kRedacted);
      }
    }
  }
  for (tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
    Redact(child, secret, secrets);
}

}  // namespace

bool IsSecretName(std::string_view name) {
  std::string upper(name);
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A match anywhere in the name is enough, so the test errs on the wide side: "Monkey" contains
  // KEY and counts as secret.
  return std::any_of(kSecretWords.begin(), kSecretWords.end(),
                     [&](std::string_view word) { return upper.find(word) != std::string::npos; });
}

std::optional<std::string> RedactSettingsXml(std::string_view xml, std::vector<std::string>* secrets) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr) return std::nullopt;
  // Only the elements, their attributes and their texts are kept: comments, declarations and
  // unknown constructs may quote values as well, and are dropped wherever they stand.
  std::vector<tinyxml2::XMLElement*> stack{doc.RootElement()};
  while (!stack.empty()) {
    tinyxml2::XMLElement* e = stack.back();
    stack.pop_back();
    for (tinyxml2::XMLNode* node = e->FirstChild(); node != nullptr;) {
      // The next sibling is fetched first because DeleteChild frees the node it would be read
      // from.
      tinyxml2::XMLNode* next = node->NextSibling();
      if (tinyxml2::XMLElement* child = node->ToElement())
        stack.push_back(child);
      else if (!node->ToText())
        e->DeleteChild(node);
      node = next;
    }
  }
  Redact(doc.RootElement(), false, secrets);
  tinyxml2::XMLPrinter printer;
  doc.RootElement()->Accept(&printer);
  // Only the root element was printed, so the declaration is written anew. CStrSize counts the
  // terminating null, which is left off.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
         std::string(printer.CStr(), static_cast<size_t>(std::max(0, printer.CStrSize() - 1)));
}

std::string ScrubSecrets(std::string text, const std::vector<std::string>& secrets) {
  // The longest first, so that a secret inside another is not replaced in part.
  std::vector<std::string> sorted;
  for (const auto& s : secrets)
    if (s.size() >= 4 && s != kRedacted) sorted.push_back(s);
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const auto& secret : sorted) {
    // The search resumes behind the three characters of the "***" just written.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
      text.replace(at, secret.size(), kRedacted);
  }
  return text;
}

}  // namespace torqwin::core
