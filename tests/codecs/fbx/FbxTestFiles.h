//===- tests/codecs/fbx/FbxTestFiles.h - Files and oracles of FBX tests ----===//
#ifndef VRD_TESTS_CODECS_FBX_FBXTESTFILES_H
#define VRD_TESTS_CODECS_FBX_FBXTESTFILES_H

#include "codecs/fbx/fbxio/Document.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fbxtest {

// Binary mode keeps zero bytes and line ends as they are. A file that cannot be opened gives an
// empty string, not an exception.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A file in a fresh temporary folder, removed with the object.
class ScratchFile {
public:
  explicit ScratchFile(const std::string& bytes, const std::string& name = "scene.fbx") {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string of our own.
    std::string pattern = (std::filesystem::temp_directory_path() / "vrd-fbx-XXXXXX").string();
    mFolder = mkdtemp(pattern.data());
    mPath = mFolder / name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before another process opens the path.
    std::ofstream(mPath, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~ScratchFile() {
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }
  // A copy would remove the folder while the other object still uses it.
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::filesystem::path& path() const { return mPath; }

private:
  std::filesystem::path mFolder;
  std::filesystem::path mPath;
};

/// Runs a command and answers its standard output and exit status.
inline std::pair<std::string, int> runCommand(const std::string& command) {
  std::string out;
  // The command goes through the shell, so callers can redirect and must quote paths. Standard
  // error is not captured unless the command redirects it.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return {"", -1};
  std::array<char, 65536> buffer{};
  size_t n;
  // Reads to the end before pclose; a command with much output would otherwise block on a full
  // pipe.
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    out.append(buffer.data(), n);
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit code and gives -1, like a failed popen.
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

inline std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The unsigned type keeps bytes from 0x80 up from turning into negative indexes; 0xAF gives
  // "af".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

template <typename T> std::string bitsHex(T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  std::string big(bytes, sizeof(T));
  return hex(std::string(big.rbegin(), big.rend()));
}

/// The canonical JSON dump of tests/codecs/fbx/fbx_records.py for a
/// document our reader produced: hex names, F and D as the hex of their
/// bits, S and R as hex bytes, arrays as "count:crc32".
inline std::string dumpJson(const fbxio::Property& property) {
  using fbxio::PropertyType;
  // Relies on the enumerators having the type letter's character code as their value.
  std::string type(1, static_cast<char>(property.type()));
  std::string value;
  std::string encoding;
  switch (property.type()) {
  case PropertyType::Int16:
  case PropertyType::Bool:
  case PropertyType::Int32:
  case PropertyType::Int64: value = std::to_string(property.asInt64()); break;
  case PropertyType::Float: value = bitsHex(std::get<float>(property.value())); break;
  case PropertyType::Double: value = bitsHex(std::get<double>(property.value())); break;
  case PropertyType::String:
  case PropertyType::Raw: value = hex(property.asString()); break;
  default: {
    // The visitor has to compile for each alternative, so scalars and strings get an empty branch;
    // the cases above have already handled them.
    std::string raw = std::visit(
        [](const auto& v) -> std::string {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>)
            return {};
          else
            return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(v[0]));
        },
        property.value());
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32(0, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size())));
    // Three elements give "3:" and eight hex digits. The checksum covers the decoded bytes, so the
    // encoding is reported separately.
    value = std::to_string(property.elementCount()) + ":" + crc;
    encoding = property.encoding() == fbxio::ArrayEncoding::Zlib ? "1" : "0";
  }
  }
  std::string out = "{";
  // Stays empty for scalars and strings, which have no array encoding.
  if (!encoding.empty())
    out += "\"encoding\":" + encoding + ",";
  return out + "\"type\":\"" + type + "\",\"value\":\"" + value + "\"}";
}

// Recurses through the child records. As in the other dumps, the keys are written in alphabetical
// order and without spaces, so equal content gives equal text.
inline std::string dumpJson(const fbxio::Record& record) {
  std::string out = "{\"children\":[";
  for (size_t i = 0; i < record.children.size(); ++i)
    out += (i ? "," : "") + dumpJson(record.children[i]);
  out += "],\"name\":\"" + hex(record.name) + "\",\"properties\":[";
  for (size_t i = 0; i < record.properties.size(); ++i)
    out += (i ? "," : "") + dumpJson(record.properties[i]);
  return out + "]}";
}

inline std::string dumpJson(const fbxio::Document& document) {
  std::string out = "{\"records\":[";
  for (size_t i = 0; i < document.records.size(); ++i)
    out += (i ? "," : "") + dumpJson(document.records[i]);
  return out + "],\"version\":" + std::to_string(document.version) + "}\n";
}

/// The structural reader's dump of a binary file; status 0 when every
/// structural check held. With a footer id, our writer's footer is required.
inline std::pair<std::string, int> structuralDump(const std::filesystem::path& path, std::string_view footerId = {}) {
  // Error output is merged in, so a failed check's message reaches the caller in the returned
  // string.
  std::string command = std::string("/usr/bin/python3 ") + VRD_FBX_RECORDS_SCRIPT + " dump '" + path.string() + "'";
  // Hex lets arbitrary id bytes pass through the shell unchanged.
  if (!footerId.empty())
    command += " --footer-id " + hex(footerId);
  return runCommand(command + " 2>&1");
}

} // namespace fbxtest

#endif
