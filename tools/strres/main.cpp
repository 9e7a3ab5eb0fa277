// strres: builds the language text files "SysString\STRRES.<code>" from their readable source
// and prints them back.
//
//   strres build <source.txt> <STRRES.xx>   source -> language file (written atomically)
//   strres dump <STRRES.xx>                  language file -> source format on standard output
//   strres builtin                           the built-in English table in source format
//
// The source format is described in strres_source.h and docs/texts.md.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/texts/language_file.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "strres_source.h"

namespace {

using namespace torqwin;

int usage() {
  std::fprintf(stderr,
               "usage: strres build <source.txt> <STRRES.xx>\n"
               "       strres dump <STRRES.xx>\n"
               "       strres builtin\n");
  return 2;
}

int build(const char* sourcePath, const char* outPath) {
  std::string text;
  if (!platform::ReadWholeFile(sourcePath, text)) {
    std::fprintf(stderr, "strres: cannot read %s\n", sourcePath);
    return 1;
  }
  std::vector<tools::SourceError> errors;
  const auto items = tools::ParseStringSource(text, errors);
  for (const auto& e : errors) std::fprintf(stderr, "%s:%d: %s\n", sourcePath, e.line, e.message.c_str());
  if (!errors.empty()) return 1;
  const auto bytes = core::EncodeLanguageFile(items);
  if (!bytes) {
    std::fprintf(stderr, "strres: a text is longer than a record can hold\n");
    return 1;
  }
  if (!platform::WriteFileAtomically(outPath, *bytes)) {
    std::fprintf(stderr, "strres: cannot write %s\n", outPath);
    return 1;
  }
  return 0;
}

int dump(const char* path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    std::fprintf(stderr, "strres: cannot read %s\n", path);
    return 1;
  }
  const auto items = core::ParseLanguageFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  for (const auto& item : items) std::printf("%s\n", tools::FormatSourceLine(item).c_str());
  return 0;
}

int builtin() {
  for (const auto& row : core::DefaultStrings())
    std::printf("%s\n", tools::FormatSourceLine({row.id, row.text}).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "build") == 0) return build(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return dump(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "builtin") == 0) return builtin();
  return usage();
}
