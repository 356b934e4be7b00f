//===- tests/core/rules/ClassFileBytes.h - Hand-made class-file bytes -----===//
#ifndef VRD_TESTS_CORE_RULES_CLASSFILEBYTES_H
#define VRD_TESTS_CORE_RULES_CLASSFILEBYTES_H

#include "util/console/StandardError.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsrb {

/// Big-endian byte builder for small class files.
struct Bytes {
  std::string data;
  Bytes& u1(uint32_t v) {
    data += static_cast<char>(v & 0xFF);
    return *this;
  }
  Bytes& u2(uint32_t v) { return u1(v >> 8).u1(v); }
  Bytes& u4(uint32_t v) { return u2(v >> 16).u2(v); }
  Bytes& u8(uint64_t v) { return u4(static_cast<uint32_t>(v >> 32)).u4(static_cast<uint32_t>(v)); }
  Bytes& raw(const std::string& s) {
    data += s;
    return *this;
  }
  Bytes& add(const Bytes& b) { return raw(b.data); }
  /// A Utf8 pool entry (tag, length, bytes).
  Bytes& utf8(const std::string& s) { return u1(1).u2(static_cast<uint32_t>(s.size())).raw(s); }
};

/// A whole class file: version 50.0, \p poolCount slots holding \p pool,
/// class index \p thisIndex, super 0, no interfaces, then \p members (field,
/// method and attribute tables; empty gives three zero counts).
inline std::string classFile(uint32_t poolCount, const Bytes& pool, uint32_t thisIndex,
                             const std::string& members = std::string("\0\0\0\0\0\0", 6)) {
  Bytes b;
  b.u4(0xCAFEBABE).u2(0).u2(50).u2(poolCount).add(pool).u2(0x21).u2(thisIndex).u2(0).u2(0).raw(members);
  return b.data;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string fixturePath(const std::string& name) {
  return std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/" + name;
}

/// Captures the standard-error lines while it lives.
class StdErrCapture {
public:
  StdErrCapture() {
    mPrevious = util::setStandardErrorWriter([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~StdErrCapture() { util::setStandardErrorWriter(std::move(mPrevious)); }
  std::vector<std::string> lines;

private:
  util::StandardErrorWriter mPrevious;
};

} // namespace testsrb

#endif // VRD_TESTS_CORE_RULES_CLASSFILEBYTES_H
