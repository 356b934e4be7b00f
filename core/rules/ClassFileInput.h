//===- core/rules/ClassFileInput.h - Checked reads of a compiled rule file ===//
#ifndef VRD_CORE_RULES_CLASSFILEINPUT_H
#define VRD_CORE_RULES_CLASSFILEINPUT_H

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class ConstantPool;
class ConstantPoolEntry;

namespace classfile {

/// Throws the malformed-file failure: vrdx::StatusException with status 33
/// and "Reading SRB failed: " + \p what.
[[noreturn]] void throwMalformed(const std::string& what);

/// Big-endian reads; a stream that ends early throws the malformed-file
/// failure instead of answering stale or end-of-file bytes.
uint8_t readU1(std::istream& in);
uint16_t readU2(std::istream& in);
uint32_t readU4(std::istream& in);
uint64_t readU8(std::istream& in);

/// Reads exactly \p length bytes. Memory grows only with the bytes that
/// really arrive, so a huge declared length in a short file fails as a
/// truncated file without a big allocation first.
std::vector<uint8_t> readBytes(std::istream& in, uint64_t length);

/// The entry in slot \p index of \p pool; an index outside the pool or an
/// empty slot throws the malformed-file failure.
ConstantPoolEntry& entryAt(const ConstantPool& pool, int64_t index);

/// Nesting bound of annotation values; deeper values fail as malformed.
constexpr int kMaxElementValueDepth = 64;

} // namespace classfile

#endif // VRD_CORE_RULES_CLASSFILEINPUT_H
