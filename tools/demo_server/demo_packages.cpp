// Builds what the demo software server serves from demo_catalogue.json: every record's 7-Zip
// archive under <output>/files/<MainPath><file name>, and <output>/catalogue.json, the same
// catalogue without the archive contents.
//
// usage: torqwin-demo-packages <demo_catalogue.json> <output folder> <demo MAKER.exe>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <json/json.h>
#include <sstream>

#include "seven_zip_writer.h"

namespace fs = std::filesystem;
using torqwin::tools::ArchiveEntry;

namespace {

// Binary mode keeps the bytes of the executable as they are. A file that cannot be opened leaves
// `out` untouched; an empty file gives an empty string and counts as read.
bool ReadFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: torqwin-demo-packages <demo_catalogue.json> <output folder> <demo MAKER.exe>\n";
    return 2;
  }
  const fs::path output = argv[2];
  std::string text, maker;
  if (!ReadFile(argv[1], text) || !ReadFile(argv[3], maker)) {
    std::cerr << "cannot read " << argv[1] << " or " << argv[3] << "\n";
    return 1;
  }
  Json::Value catalogue;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  if (!Json::parseFromStream(builder, in, &catalogue, &errors)) {
    std::cerr << argv[1] << ": " << errors << "\n";
    return 1;
  }
  catalogue.removeMember("_comment");
  // The non-const [] adds a null member when "lists" is missing, so the loops then run zero times.
  // The reference edits `catalogue` itself, which is written out at the end.
  Json::Value& lists = catalogue["lists"];
  for (const std::string& type : lists.getMemberNames()) {
    for (Json::Value& record : lists[type]) {
      std::vector<ArchiveEntry> entries;
      for (const std::string& name : record["files"].getMemberNames()) {
        const std::string content = record["files"][name].asString();
        // The text "@maker" stands for the bytes of the executable given as the third argument,
        // stored with mode 0755 so that it can be run.
        const bool isMaker = content == "@maker";
        entries.push_back({name, isMaker ? maker : content, ArchiveEntry::Kind::File, isMaker ? 0755 : 0644});
      }
      // This must follow the loop above, which reads "files"; `entries` holds its own copies.
      record.removeMember("files");
      // Served where the shell asks for it: the server's "\\" folders are "/" folders here.
      std::string relative = record["MainPath"].asString() + "/" + record["FullPathFileName"].asString();
      std::replace(relative.begin(), relative.end(), '\\', '/');
      // lexically_normal folds doubled slashes: a MainPath of "A\\B\\" and the name "x.7z" give
      // "A/B//x.7z", then "A/B/x.7z".
      const fs::path archive = output / "files" / fs::path(relative).lexically_normal();
      std::error_code ec;
      fs::create_directories(archive.parent_path(), ec);
      std::string error;
      if (!torqwin::tools::WriteSevenZip(archive.string(), entries, &error)) {
        std::cerr << archive.string() << ": " << error << "\n";
        return 1;
      }
    }
  }
  Json::StreamWriterBuilder writer;
  writer["indentation"] = " ";
  // Reached after all archives are written, so a failed one leaves an earlier catalogue.json as it
  // was.
  std::ofstream out(output / "catalogue.json", std::ios::trunc);
  out << Json::writeString(writer, catalogue) << "\n";
  return out ? 0 : 1;
}
