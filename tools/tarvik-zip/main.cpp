// tarvik-zip: lists, builds and extracts zip archives with the library's own
// archive code. Names on the command line and in the output are UTF-8; the
// archive keeps them in GBK, as the library does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/QuarnZipFile.h"
#include "archive/ZipDirectory.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FileStream.h"
#include "rtl/Format.h"
#include "rtl/Mask.h"
#include "rtl/Paths.h"
#include "rtl/SysUtils.h"
#include "tools/ReportFailure.h"
#include "winport/Codepage.h"

namespace {

constexpr const char* kUsage =
    "usage: tarvik-zip list ARCHIVE [--password P]\n"
    "       tarvik-zip add ARCHIVE DIR [--password P] [--mask M] [--attr N] [--no-recurse] [--base DIR]\n"
    "       tarvik-zip extract ARCHIVE DEST [--password P] [--mask M]\n"
    "  list prints name, size, packed size, CRC-32 and time, one entry a line;\n"
    "  add creates ARCHIVE, or loads and extends it.\n";

struct Command {
  std::string Name;
  std::vector<std::string> Positional;
  std::map<std::string, std::string> Options;
};

[[noreturn]] void Usage(const std::string& problem) {
  std::fprintf(stderr, "tarvik-zip: %s\n%s", problem.c_str(), kUsage);
  std::exit(2);
}

Command ParseArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) Usage("needs a command");
  Command command{arguments[0], {}, {}};
  // The options each command takes; true when the option has a value.
  const std::map<std::string, std::map<std::string, bool>> allowed = {
      {"list", {{"--password", true}}},
      {"add",
       {{"--password", true}, {"--mask", true}, {"--attr", true}, {"--no-recurse", false}, {"--base", true}}},
      {"extract", {{"--password", true}, {"--mask", true}}},
  };
  const auto options = allowed.find(command.Name);
  if (options == allowed.end()) Usage("unknown command " + command.Name);
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (arg.rfind("--", 0) != 0) {
      command.Positional.push_back(arg);
      continue;
    }
    const auto option = options->second.find(arg);
    if (option == options->second.end()) Usage("unknown option " + arg + " for " + command.Name);
    if (option->second && i + 1 >= arguments.size()) Usage(arg + " needs a value");
    command.Options[arg] = option->second ? arguments[++i] : "";
  }
  if (command.Positional.size() != (command.Name == "list" ? 1u : 2u))
    Usage(command.Name == "list" ? "list needs ARCHIVE" : command.Name + " needs ARCHIVE and a folder");
  return command;
}

std::string Option(const Command& command, const std::string& name) {
  const auto found = command.Options.find(name);
  return found == command.Options.end() ? std::string() : found->second;
}

// A name from the command line in the code page, or an error: a character
// that GBK lacks would name some other file, or match no name.
std::string InCodePage(const std::string& utf8) {
  std::string gbk;
  if (!TryUtf8ToGbk(utf8, gbk))
    throw std::runtime_error("\"" + utf8 + "\" has characters that the code page (GBK) lacks");
  return gbk;
}

// A name as one field of one line: control characters, and bytes that start
// no UTF-8 character, as \xHH.
std::string Printable(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t point;
    const size_t n = Utf8CharAt(std::string_view(utf8).substr(i), &point);
    if (n == 0 || point < 0x20 || (point >= 0x7F && point < 0xA0)) {
      out += Format("\\x%02x", static_cast<unsigned char>(utf8[i]));
      ++i;
    } else {
      out.append(utf8, i, n);
      i += n;
    }
  }
  return out;
}

std::string EntryTime(IZipFileEntry* entry) {
  int year, month, day, hour, minute, second, msec;
  try {
    const TDateTime time = entry->DateTime();
    DecodeDate(time, year, month, day);
    DecodeTime(time, hour, minute, second, msec);
  } catch (const EConvertError&) {
    return "-";
  }
  return Format("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
}

// True when the file is empty or ends in the end record of an archive without
// entries: an empty archive, not a file in which no archive was found.
bool HoldsEmptyArchive(const std::string& archive) {
  TFileStream file(archive, fmOpenRead | fmShareDenyWrite);
  return file.Size() == 0 || TZipDirectory(&file, 0).Count() == 0;
}

// The library takes a file without any local record for an empty archive;
// the tool neither reads nor replaces such a file unless it is one.
void LoadArchive(IZipFile* zip, const std::string& archive, const std::string& shown) {
  zip->LoadFromFile(archive);
  if (zip->Count() == 0 && !HoldsEmptyArchive(archive))
    throw std::runtime_error("no zip archive found in " + shown);
}

int List(IZipFile* zip) {
  for (int32_t i = 0; i < zip->Count(); ++i) {
    IntfPtr<IZipFileEntry> entry;
    zip->Entries(i, entry);
    std::printf("%s\t%u\t%u\t%08x\t%s\n", Printable(GbkToUtf8(entry->Name())).c_str(),
                static_cast<uint32_t>(entry->UncompressedSize()), static_cast<uint32_t>(entry->CompressedSize()),
                entry->CRC32(), EntryTime(entry.get()).c_str());
  }
  return 0;
}

int Add(const Command& command, IZipFile* zip, const std::string& archive) {
  int32_t attr = 0;
  const std::string attrText = Option(command, "--attr");
  if (!attrText.empty() && !TryStrToInt(attrText, attr)) Usage("--attr needs a 32-bit integer");
  if (FileExists(archive)) LoadArchive(zip, archive, command.Positional[0]);
  const int32_t added = zip->AddFiles(InCodePage(command.Positional[1]), InCodePage(Option(command, "--base")),
                                      command.Options.count("--no-recurse") == 0,
                                      InCodePage(Option(command, "--mask")), attr);
  zip->SaveToFile(archive);
  std::printf("tarvik-zip: added %d entries to %s\n", added, command.Positional[0].c_str());
  return 0;
}

// Without a password an encrypted entry cannot be read: say so before
// anything is written.
void RequirePassword(IZipFile* zip, const std::string& mask, const std::string& shown) {
  const TMask matcher(mask.empty() ? "*" : mask);
  for (int32_t i = 0; i < zip->Count(); ++i) {
    IntfPtr<IZipFileEntry> entry;
    zip->Entries(i, entry);
    if (entry->Encrypted() && matcher.Matches(ToLocalName(entry->Name())))
      throw std::runtime_error(shown + " is encrypted: give its password with --password");
  }
}

int Extract(const Command& command, IZipFile* zip) {
  const std::string dest = InCodePage(command.Positional[1]), mask = InCodePage(Option(command, "--mask"));
  if (zip->Password().empty()) RequirePassword(zip, mask, command.Positional[0]);
  zip->ExtractFiles(dest, mask);
  return 0;
}

int Run(const Command& command) {
  const std::string archive = InCodePage(command.Positional[0]);
  IntfPtr<IZipFile> zip;
  CreateZipFile(Option(command, "--password"), zip);
  if (command.Name == "add") return Add(command, zip.get(), archive);
  LoadArchive(zip.get(), archive, command.Positional[0]);
  return command.Name == "list" ? List(zip.get()) : Extract(command, zip.get());
}

}  // namespace

int main(int argc, char** argv) {
  const Command command = ParseArguments(Utf8Arguments(argc, argv));
  return RunReportingFailure("tarvik-zip", [&] { return Run(command); });
}
