// vdtool: the authoring tool of the vehicle data files. Sub-commands build each kind of file
// from its readable source and dump it back; see `vdtool help` and docs/vehicledata.md.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/common/number_text.h"
#include "core/vehicledata/keyed_text_file.h"
#include "core/vehicledata/pack_file.h"
#include "core/vehicledata/vehicle_data_constants.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "core/vehicledata/vehicle_db_file.h"
#include "core/vehicledata/writer/vehicle_data_source.h"
#include "core/vehicledata/writer/vehicle_data_writer.h"
#include "platform/paths.h"

namespace {

using namespace torqwin;
using namespace torqwin::core;
using namespace torqwin::core::vehicledata;

// Goes to standard output with status 0 for help, and to standard error with status 2 for a
// missing or unknown command. An option described here with a value must also stand in the list
// that main gives to parseArgs, or its value is taken for a positional argument.
constexpr const char* kUsage = R"(usage: vdtool <command> [arguments]

  db <source> <output> [--stored-name]
        build a vehicle database from its source; with --stored-name the file name of
        <output> is a logical name (EN_DTC.DB) and the file is written under its stored name
  dump-db <file> [--encoding CHARSET]      print a vehicle database as source
  text <source> <output>                   build a keyed text file ("DRDB") from its source
  dump-text <file>                         print a keyed text file as source
  pack <input> <output>                    write <input> as a packed file
  unpack <input> <output>                  write the content of a packed file
  package <dir> [--language XX] [--pack-members] <member>...
        write the package "DATA" + XX (or "DATA") into <dir> under its stored name;
        a member is NAME=FILE or FILE (named after the file)
  dump-package <file> [--extract DIR]      list (and extract) a package
  container <dir> --index NAME --container NAME [--packed] <member>...
        write a container index (e.g. 0000_EN.cab) and its container file into <dir>
  dump-container <index> [--extract DIR]   list (and extract) a container index and container
  stored-name <name>                       print the stored name of a database name
  package-name [XX]                        print the stored name of package "DATA" + XX
  read <path> [--language XX]              copy a file found through packages, packed files and
                                           container indexes to standard output
  lookup <dir> <name> <key-hex> [--language XX] [--version V]
        open a table like the shell does and print the strings of a key
)";

// Reports a wrong call. Status 2 lets a script tell it from work that failed, which ends with 1.
// The status is returned, so a command can report and leave in one statement.
int usageError(const std::string& text) {
  std::cerr << "vdtool: " << text << "\n";
  return 2;
}

// Reports work that failed although the call was right, such as an unreadable file or a source
// with an error.
int failure(const std::string& text) {
  std::cerr << "vdtool: " << text << "\n";
  return 1;
}

// An empty result means that the file could not be read; an empty file is a success and gives a
// vector without bytes.
std::optional<std::vector<uint8_t>> readBytes(const std::string& path) {
  std::string content;
  if (!platform::ReadWholeFile(path, content)) return std::nullopt;
  return std::vector<uint8_t>(content.begin(), content.end());
}

// Creates the folder of the output first, so a command can write into a folder that does not exist
// yet. A path without a folder part skips that step. The bytes are handed over as a view, without
// another copy.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string folder(FolderOf(path));
  if (!folder.empty() && !platform::CreateFolderPath(folder)) return false;
  return platform::WriteFileAtomically(path,
                                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Arguments after the command: positionals and "--name value" / "--flag" options.
struct Args {
  std::vector<std::string> positional;
  // Name and value in the order given. The name keeps its leading "--", and a flag has an empty
  // value.
  std::vector<std::pair<std::string, std::string>> options;

  // The first match counts if an option is repeated. An option that was not given yields nullopt,
  // which is different from one given with an empty value.
  std::optional<std::string> option(const std::string& name) const {
    for (const auto& [n, v] : options)
      if (n == name) return v;
    return std::nullopt;
  }
  // Tests for presence, not for the text, because flags are stored with an empty value.
  bool flag(const std::string& name) const { return option(name).has_value(); }
};

// Starts at 2, after the program name and the command. Options may stand anywhere between the
// positionals: `dump-db a.db --encoding X` gives one positional, a.db, and the option --encoding
// with the value X. An option missing from `valueOptions` is stored as a flag, and the word after
// it is treated as an argument of its own.
Args parseArgs(int argc, char** argv, const std::vector<std::string>& valueOptions) {
  Args args;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--", 0) == 0) {
      bool takesValue = false;
      for (const auto& v : valueOptions) takesValue |= v == a;
      if (takesValue && i + 1 < argc)
        args.options.emplace_back(a, argv[++i]);
      else
        args.options.emplace_back(a, "");
    } else {
      args.positional.push_back(a);
    }
  }
  return args;
}

// Reads the members from `definitions`, starting at `first`, since the output folder comes before
// them. One unreadable file ends the whole call with nullopt and its name in `error`, so no
// package is built with a member missing.
std::optional<std::vector<NamedBytes>> readMembers(const std::vector<std::string>& definitions, size_t first,
                                                   std::string& error) {
  std::vector<NamedBytes> members;
  for (size_t i = first; i < definitions.size(); ++i) {
    const std::string& definition = definitions[i];
    // The first '=' divides name and file, so the file part may contain more of them: A.DB=x=1.db
    // is the file x=1.db under the name A.DB. Without '=', the name is the last part of the path.
    const size_t eq = definition.find('=');
    const std::string file = eq == std::string::npos ? definition : definition.substr(eq + 1);
    const std::string name = eq == std::string::npos ? std::string(FileNameOf(definition)) : definition.substr(0, eq);
    auto bytes = readBytes(file);
    if (!bytes) {
      error = "cannot read " + file;
      return std::nullopt;
    }
    members.push_back({name, std::move(*bytes)});
  }
  return members;
}

// Reads a key such as "01-A0:ff" as the bytes 01 A0 FF. The separators are removed before the
// digits are paired, so their places do not matter. An odd number of digits gives nullopt, and an
// empty text gives an empty key.
std::optional<std::vector<uint8_t>> parseHex(const std::string& text) {
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : text)
    if (c != '-' && c != ':') digits.push_back(c);
  if (digits.size() % 2) return std::nullopt;
  for (size_t i = 0; i < digits.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = digits.substr(i, 2);
    const long v = std::strtol(pair.c_str(), &end, 16);
    // strtol stops at the first character that is no digit: for "1G" it would return 1 with `end`
    // at the G, so the pair is refused here.
    if (*end != '\0') return std::nullopt;
    out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

// Reads, parses and builds in memory and writes last, so an error in the source leaves an existing
// output file untouched. Messages about the source start with its path.
int cmdDb(const Args& a) {
  if (a.positional.size() != 2) return usageError("db <source> <output> [--stored-name]");
  std::string text;
  if (!platform::ReadWholeFile(a.positional[0], text)) return failure("cannot read " + a.positional[0]);
  DbDefinition definition;
  std::string error;
  if (!ParseDbSource(text, definition, &error)) return failure(a.positional[0] + ": " + error);
  const auto bytes = BuildVehicleDb(definition, &error);
  if (!bytes) return failure(a.positional[0] + ": " + error);
  std::string out = a.positional[1];
  // Just the file name is translated; the folder stays as given. The two are joined without a
  // separator, so this needs FolderOf to keep the one at its end.
  if (a.flag("--stored-name")) out = std::string(FolderOf(out)) + StoredName(FileNameOf(out));
  if (!writeBytes(out, *bytes)) return failure("cannot write " + out);
  return 0;
}

// The file is decoded completely before anything is printed, so a damaged one leaves standard
// output empty. Errors go to standard error and cannot end up in a redirected source.
int cmdDumpDb(const Args& a) {
  if (a.positional.size() != 1) return usageError("dump-db <file> [--encoding CHARSET]");
  const auto bytes = readBytes(a.positional[0]);
  if (!bytes) return failure("cannot read " + a.positional[0]);
  std::string error;
  const auto definition = DecodeVehicleDb(*bytes, &error);
  if (!definition) return failure(a.positional[0] + ": " + error);
  // The charset is passed to the formatter alone; decoding the file does not depend on it.
  std::cout << FormatDbSource(*definition, a.option("--encoding").value_or("UTF-8"));
  return 0;
}

// Takes the same steps as cmdDb with the keyed text types: nothing is written until parsing and
// building have both succeeded. The output name is used as given.
int cmdText(const Args& a) {
  if (a.positional.size() != 2) return usageError("text <source> <output>");
  std::string text;
  if (!platform::ReadWholeFile(a.positional[0], text)) return failure("cannot read " + a.positional[0]);
  KeyedTextDefinition definition;
  std::string error;
  if (!ParseKeyedSource(text, definition, &error)) return failure(a.positional[0] + ": " + error);
  const auto bytes = BuildKeyedTextFile(definition, &error);
  if (!bytes) return failure(a.positional[0] + ": " + error);
  if (!writeBytes(a.positional[1], *bytes)) return failure("cannot write " + a.positional[1]);
  return 0;
}

// Like cmdDumpDb, prints after the whole file has been decoded, but takes no charset.
int cmdDumpText(const Args& a) {
  if (a.positional.size() != 1) return usageError("dump-text <file>");
  const auto bytes = readBytes(a.positional[0]);
  if (!bytes) return failure("cannot read " + a.positional[0]);
  std::string error;
  const auto definition = DecodeKeyedTextFile(*bytes, &error);
  if (!definition) return failure(a.positional[0] + ": " + error);
  std::cout << FormatKeyedSource(*definition);
  return 0;
}

// Serves both `pack` and `unpack`, which differ in the conversion between reading and writing.
// `pack` also selects the usage text.
int cmdPack(const Args& a, bool pack) {
  if (a.positional.size() != 2) return usageError(pack ? "pack <input> <output>" : "unpack <input> <output>");
  const auto bytes = readBytes(a.positional[0]);
  if (!bytes) return failure("cannot read " + a.positional[0]);
  std::vector<uint8_t> out;
  if (pack) {
    out = BuildPackedFile(*bytes);
  } else {
    std::string error;
    // Unlike packing, this can fail, because the input may not be a proper packed file. It returns
    // before the output is touched.
    auto plain = UnpackPackedFile(*bytes, &error);
    if (!plain) return failure(a.positional[0] + ": " + error);
    out = std::move(*plain);
  }
  if (!writeBytes(a.positional[1], out)) return failure("cannot write " + a.positional[1]);
  return 0;
}

// The first positional is the output folder and the members follow it, which is why at least two
// are required and reading starts at index 1.
int cmdPackage(const Args& a) {
  if (a.positional.size() < 2) return usageError("package <dir> [--language XX] <member>...");
  std::string error;
  auto members = readMembers(a.positional, 1, error);
  if (!members) return failure(error);
  // Packs the members one by one under their unchanged names. This must come before BuildPackage,
  // which takes the bytes as they are at that point.
  if (a.flag("--pack-members"))
    for (auto& m : *members) m.bytes = BuildPackedFile(m.bytes);
  const auto bytes = BuildPackage(*members, &error);
  if (!bytes) return failure(error);
  // The caller chooses the folder but not the file name, which is derived from the base name and
  // the language. Without --language the base name stands alone.
  const std::string name = PackageFileName(std::string(kPackageBaseName) + a.option("--language").value_or(""));
  const std::string out = platform::JoinPath(a.positional[0], name);
  if (!writeBytes(out, *bytes)) return failure("cannot write " + out);
  return 0;
}

// Lists a line per member: name, size in the package, and "packed" if the content is itself a
// packed file. With --extract such a member is written as it is stored, still packed.
int cmdDumpPackage(const Args& a) {
  if (a.positional.size() != 1) return usageError("dump-package <file> [--extract DIR]");
  const auto bytes = readBytes(a.positional[0]);
  if (!bytes) return failure("cannot read " + a.positional[0]);
  std::string error;
  const auto members = DecodePackage(*bytes, &error);
  if (!members) return failure(a.positional[0] + ": " + error);
  const auto extract = a.option("--extract");
  for (const auto& m : *members) {
    std::cout << m.name << "\t" << m.bytes.size() << (IsPackedFile(m.bytes) ? "\tpacked" : "") << "\n";
    // The name comes from the package, so it is tested before it becomes part of a path; for a
    // refused name writeBytes is not called. The first failure ends the command, and members
    // extracted before it remain.
    if (extract && (!IsSafeTableName(m.name) || !writeBytes(platform::JoinPath(*extract, m.name), m.bytes)))
      return failure("cannot extract " + m.name);
  }
  return 0;
}

// Both names are needed because two files are written: the index, and the container that its
// records refer to.
int cmdContainer(const Args& a) {
  const auto index = a.option("--index");
  const auto container = a.option("--container");
  if (a.positional.size() < 2 || !index || !container)
    return usageError("container <dir> --index NAME --container NAME [--packed] <member>...");
  std::string error;
  auto members = readMembers(a.positional, 1, error);
  if (!members) return failure(error);
  // Gets the container name as well as the members, since the index records carry that name. Both
  // files are complete in memory before the first is written.
  const auto build = BuildContainer(*container, *members, a.flag("--packed"), &error);
  if (!build) return failure(error);
  const std::string indexPath = platform::JoinPath(a.positional[0], *index);
  const std::string containerPath = platform::JoinPath(a.positional[0], *container);
  if (!writeBytes(indexPath, build->index)) return failure("cannot write " + indexPath);
  if (!writeBytes(containerPath, build->container)) return failure("cannot write " + containerPath);
  return 0;
}

// Prints member name, container name, offset and size for each record, separated by tabs. Without
// --extract the container files are not opened, so an index can be listed on its own.
int cmdDumpContainer(const Args& a) {
  if (a.positional.size() != 1) return usageError("dump-container <index> [--extract DIR]");
  const auto bytes = readBytes(a.positional[0]);
  if (!bytes) return failure("cannot read " + a.positional[0]);
  std::string error;
  const auto records = DecodeContainerIndex(*bytes, &error);
  if (!records) return failure(a.positional[0] + ": " + error);
  const auto extract = a.option("--extract");
  for (const auto& r : *records) {
    std::cout << r.memberName << "\t" << r.containerName << "\t" << r.baseOffset << "\t" << r.size << "\n";
    if (!extract) continue;
    // The container is looked for in the folder of the index, not in the current directory.
    const std::string containerPath = std::string(FolderOf(a.positional[0])) + r.containerName;
    // Read anew for each record, because each one names its own container.
    auto content = readBytes(containerPath);
    if (!content) return failure("cannot read " + containerPath);
    // The offsets count in the unpacked content, so a packed container must be unpacked before the
    // range is tested and the member cut out.
    if (IsPackedFile(*content)) {
      auto plain = UnpackPackedFile(*content, &error);
      if (!plain) return failure(containerPath + ": " + error);
      content = std::move(plain);
    }
    // The first half makes sure that the subtraction in the second cannot go below zero. With 100
    // bytes of content, offset 90 and size 20 are refused because 20 is more than 10; offset 100
    // with size 0 passes.
    if (r.baseOffset > content->size() || r.size > content->size() - r.baseOffset)
      return failure(r.memberName + " lies outside " + r.containerName);
    if (!IsSafeTableName(r.memberName) ||
        !writeBytes(platform::JoinPath(*extract, r.memberName),
                    std::vector<uint8_t>(content->begin() + r.baseOffset, content->begin() + r.baseOffset + r.size)))
      return failure("cannot extract " + r.memberName);
  }
  return 0;
}

// The language is a setting of the class, not of one file, and must be in place before Open. It is
// EN unless --language says otherwise.
int cmdRead(const Args& a) {
  if (a.positional.size() != 1) return usageError("read <path> [--language XX]");
  CPackFile::SetStorageLanguage(a.option("--language").value_or("EN"));
  CPackFile file;
  if (!file.Open(a.positional[0], true)) return failure("not found: " + a.positional[0]);
  std::vector<char> buffer(static_cast<size_t>(file.Size()));
  // A short read ends the command before any output, so standard output gets the complete content
  // or nothing.
  if (file.Read(buffer.data(), buffer.size()) != buffer.size()) return failure("short read");
  // Written by count, since the content may hold zero bytes at which a text function would stop.
  std::fwrite(buffer.data(), 1, buffer.size(), stdout);
  return 0;
}

// Folder, languages and version are settings outside the `db` object, so they must be made before
// OpenByName. The language is set twice, once for the vehicle data and once for the storage behind
// it.
int cmdLookup(const Args& a) {
  if (a.positional.size() != 3) return usageError("lookup <dir> <name> <key-hex>");
  const std::string language = a.option("--language").value_or("EN");
  SetVehicleDataDirectory(a.positional[0]);
  SetVehicleDataLanguage(language);
  CPackFile::SetStorageLanguage(language);
  // Without --version the expected version is left as it is, not set to 0.
  if (auto v = a.option("--version")) SetExpectedDbVersion(core::LeadingDouble(*v));
  // Parsed before the table is opened, so a mistyped key is reported as a wrong call with status
  // 2; a key that is not in the table gives status 1.
  const auto key = parseHex(a.positional[2]);
  if (!key) return usageError("the key must be hexadecimal");
  VehicleDbFile db;
  if (!db.OpenByName(a.positional[1]))
    return failure("cannot open " + a.positional[1] + " (error " + std::to_string(db.LastHeaderError()) + ")");
  const auto strings = db.Lookup(*key);
  if (strings.empty()) return failure("key not found");
  // A key may have several strings, printed one per line. Each is cut at its first zero byte;
  // without one, find returns npos and the whole string is printed.
  for (const auto& s : strings) std::cout << s.substr(0, s.find('\0')) << "\n";
  return 0;
}

}  // namespace

// Picks the command by its name and returns its status. The arguments are parsed once, before the
// choice, so one list of value options serves the commands together and an option name must mean
// the same in each of them.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string command = argv[1];
  const Args a =
      parseArgs(argc, argv, {"--encoding", "--extract", "--language", "--index", "--container", "--version"});
  if (command == "db") return cmdDb(a);
  if (command == "dump-db") return cmdDumpDb(a);
  if (command == "text") return cmdText(a);
  if (command == "dump-text") return cmdDumpText(a);
  if (command == "pack") return cmdPack(a, true);
  if (command == "unpack") return cmdPack(a, false);
  if (command == "package") return cmdPackage(a);
  if (command == "dump-package") return cmdDumpPackage(a);
  if (command == "container") return cmdContainer(a);
  if (command == "dump-container") return cmdDumpContainer(a);
  // The number of arguments is part of the condition, so a wrong number falls through to the usage
  // text and status 2 at the end.
  if (command == "stored-name" && a.positional.size() == 1) {
    std::cout << StoredName(a.positional[0]) << "\n";
    return 0;
  }
  if (command == "package-name" && a.positional.size() <= 1) {
    // Without an argument this prints the name for the base name alone, put together the same way
    // as in cmdPackage, so it shows which file `package` writes.
    std::cout << PackageFileName(std::string(kPackageBaseName) + (a.positional.empty() ? "" : a.positional[0])) << "\n";
    return 0;
  }
  if (command == "read") return cmdRead(a);
  if (command == "lookup") return cmdLookup(a);
  if (command == "help" || command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}
