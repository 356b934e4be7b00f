//===- tests/adaptors/ArchiveFixtures.h - Archives made with real tools ---===//
//
// Each fixture folder holds the package contents and archives made from them
// by 7zz and python's zipfile; 7zz and unzip are also the oracles.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_ADAPTORS_ARCHIVEFIXTURES_H
#define VRD_TESTS_ADAPTORS_ARCHIVEFIXTURES_H

#include "support/PeakResident.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"
#include "vrd/ResolveMap.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrdtest {

inline std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text)
    result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

/// Runs a shell command and answers its standard output; throws when it fails.
inline std::string runCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[65536];
  size_t count;
  while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    output.append(buffer, count);
  if (pclose(pipe) != 0)
    throw std::runtime_error("command failed: " + command);
  return output;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readStream(std::istream& stream) {
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

/// The items every fixture archive holds, with their bytes ("" for the empty
/// item), besides the directory entry "emptydir/".
inline std::vector<std::pair<std::string, std::string>> packageItems() {
  std::string big;
  big.reserve(1200 * 1024);
  uint32_t state = 12345;
  for (size_t i = 0; i < 1200 * 1024; ++i) {
    state = state * 1103515245u + 12345u;
    big.push_back(static_cast<char>(state >> 24));
  }
  return {{"bin/city.srb", readFile(std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/IntAttr.srb")},
          {".ws/Lib/assets/lamp.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
          {"assets/my tree.obj", "v 0 0 1\n"},
          {"assets/a.obj", "lower case a\n"},
          {"assets/\xc5\xa1kol\xc3\xa1.obj", "non-ASCII name\n"},
          {"assets/empty.obj", ""},
          {"data/big.bin", big}};
}

/// Writes packageItems() and the folder "emptydir" under \p root.
inline void writePackageItems(const std::filesystem::path& root) {
  for (const auto& [name, bytes] : packageItems())
    writeFile(root / name, bytes);
  std::filesystem::create_directories(root / "emptydir");
}

/// Makes a 7z archive at \p archive from the folder \p contents with 7zz.
inline void make7z(const std::filesystem::path& contents, const std::filesystem::path& archive,
                   const std::string& options = "") {
  runCommand("cd " + quoted(contents.string()) + " && 7zz a -bd -y " + options + " " + quoted(archive.string()) +
             " . > /dev/null");
}

/// Makes a ZIP archive at \p archive holding \p entries in order (names ending
/// in "/" are directories), stored when \p stored is true, with python's
/// zipfile.
inline void makeZip(const std::filesystem::path& archive,
                    const std::vector<std::pair<std::string, std::string>>& entries, bool stored = false) {
  // Input: the archive path on the first line, then per entry "<name size>
  // <bytes size>" on a line followed by the name and the bytes.
  const std::string script = "import os, sys, zipfile\n"
                             "data = sys.stdin.buffer.read()\n"
                             "pos = data.index(b'\\n')\n"
                             "z = zipfile.ZipFile(os.fsdecode(data[:pos]), 'w', zipfile." +
                             std::string(stored ? "ZIP_STORED" : "ZIP_DEFLATED") +
                             ")\n"
                             "pos += 1\n"
                             "while pos < len(data):\n"
                             "    nl = data.index(b'\\n', pos)\n"
                             "    n, b = map(int, data[pos:nl].split())\n"
                             "    name = data[nl + 1:nl + 1 + n].decode('utf-8')\n"
                             "    body = data[nl + 1 + n:nl + 1 + n + b]\n"
                             "    pos = nl + 1 + n + b\n"
                             "    z.writestr(name, body)\n"
                             "z.close()\n";
  std::string input = archive.string() + "\n";
  for (const auto& [name, bytes] : entries)
    input += std::to_string(name.size()) + " " + std::to_string(bytes.size()) + "\n" + name + bytes;
  runPython(script, input);
}

/// The paths of the file items of a 7z archive, from `7zz l -slt`.
inline std::set<std::string> oracle7zFiles(const std::filesystem::path& archive) {
  std::istringstream listing(runCommand("7zz l -slt -ba " + quoted(archive.string())));
  std::set<std::string> files;
  std::string line, path;
  while (std::getline(listing, line)) {
    if (line.rfind("Path = ", 0) == 0)
      path = line.substr(7);
    else if (line.rfind("Attributes = ", 0) == 0 && line.find('D') == std::string::npos)
      files.insert(path);
  }
  return files;
}

/// The bytes of one 7z item, from `7zz x -so`.
inline std::string oracle7zBytes(const std::filesystem::path& archive, const std::string& item) {
  return runCommand("7zz x -so -bd " + quoted(archive.string()) + " " + quoted(item) + " 2>/dev/null");
}

/// The names of the file entries of a ZIP, from `unzip -Z1`.
inline std::set<std::string> oracleZipFiles(const std::filesystem::path& archive) {
  std::istringstream listing(runCommand("unzip -Z1 " + quoted(archive.string())));
  std::set<std::string> files;
  std::string line;
  while (std::getline(listing, line))
    if (!line.empty() && line.back() != '/')
      files.insert(line);
  return files;
}

/// The bytes of one ZIP entry, from `unzip -p`.
inline std::string oracleZipBytes(const std::filesystem::path& archive, const std::string& entry) {
  return runCommand("unzip -p " + quoted(archive.string()) + " " + quoted(entry));
}

/// The entries of a resolve map, which is released.
inline std::map<std::wstring, std::wstring> entriesOf(const vrd::ResolveMap* map) {
  std::map<std::wstring, std::wstring> entries;
  size_t count = 0;
  const wchar_t* const* keys = map->getKeys(&count);
  for (size_t i = 0; i < count; ++i)
    entries[keys[i]] = map->getString(keys[i]);
  map->destroy();
  return entries;
}

inline std::wstring wide(const std::string& utf8) {
  return util::toUTF16FromOSNarrow(utf8);
}

/// The "file" URI of a path (percent-encoded).
inline std::shared_ptr<vrdx::URI> fileURI(const std::filesystem::path& path) {
  return vrdx::URIUtils::createFileURI(vrdx::URIUtils::percentEncode(wide(path.string())));
}

/// The composite URI scheme:<file URI of archive>!/<item, percent-encoded>.
inline std::shared_ptr<vrdx::URI> itemURI(const std::wstring& scheme, const std::filesystem::path& archive,
                                          const std::string& item) {
  return vrdx::URIUtils::createCompositeURI(fileURI(archive), scheme, L"/" + wide(vrdx::URIUtils::percentEncode(item)),
                                            L"", L"");
}

} // namespace vrdtest

#endif // VRD_TESTS_ADAPTORS_ARCHIVEFIXTURES_H
