//===- core/rules/ClassFileInput.cpp - Checked reads of a rule file -------===//
#include "core/rules/ClassFileInput.h"

#include "core/rules/ClassInfo.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"

#include <algorithm>

namespace classfile {

// Bytes taken from the stream per step of a long read; memory then grows
// only with what really arrives.
static constexpr size_t kReadChunk = 512;

void throwMalformed(const std::string& what) {
  throw vrdx::StatusException(vrd::STATUS_SRB_ERROR, "Reading SRB failed: " + what);
}

uint8_t readU1(std::istream& in) {
  const std::istream::int_type c = in.get();
  if (c == std::istream::traits_type::eof())
    throwMalformed("unexpected end of file");
  return static_cast<uint8_t>(c);
}

uint16_t readU2(std::istream& in) {
  const uint16_t high = readU1(in);
  return static_cast<uint16_t>((high << 8) | readU1(in));
}

uint32_t readU4(std::istream& in) {
  const uint32_t high = readU2(in);
  return (high << 16) | readU2(in);
}

uint64_t readU8(std::istream& in) {
  const uint64_t high = readU4(in);
  return (high << 32) | readU4(in);
}

std::vector<uint8_t> readBytes(std::istream& in, uint64_t length) {
  std::vector<uint8_t> bytes;
  char chunk[kReadChunk];
  while (bytes.size() < length) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kReadChunk, length - bytes.size()));
    in.read(chunk, static_cast<std::streamsize>(want));
    const size_t got = static_cast<size_t>(in.gcount());
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < want)
      throwMalformed("unexpected end of file");
  }
  return bytes;
}

ConstantPoolEntry& entryAt(const ConstantPool& pool, int64_t index) {
  if (index < 0 || static_cast<uint64_t>(index) >= pool.entries.size())
    throwMalformed("constant pool index " + std::to_string(index) + " out of range");
  ConstantPoolEntry* e = pool.entries[static_cast<size_t>(index)].get();
  if (e == nullptr)
    throwMalformed("constant pool slot " + std::to_string(index) + " is empty");
  return *e;
}

} // namespace classfile
