//===- core/rules/ClassInfo.cpp - Class model of a compiled rule file -----===//
#include "core/rules/ClassInfo.h"

#include "core/rules/ClassFileInput.h"

#include "util/RuntimeErrorST.h"
#include "util/console/StandardError.h"
#include "vrd/Status.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/StatusException.h"

#include <boost/format.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>
#include <stdexcept>

using namespace classfile;

static constexpr uint32_t kMagic = 0xCAFEBABE;
static constexpr int kMaxMajorVersion = 50;

static boost::format classicFormat(const char* text) {
  boost::format f(text, std::locale::classic());
  return f;
}

static std::string hexNumber(uint32_t v) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  return std::string(buf, r.ptr);
}

// Value text of a float as printf "%.*g" writes it, non-finite values by name.
static std::string floatingText(double v, int precision) {
  if (std::isnan(v))
    return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v))
    return v < 0 ? "-inf" : "inf";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
  return std::string(buf, r.ptr);
}

template <class T> static std::string integerText(T v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <class T> static std::string streamText(T v) {
  std::ostringstream os;
  os.imbue(std::locale::classic());
  os << v;
  return os.str();
}

//===----------------------------------------------------------------------===//
// Modified UTF-8
//===----------------------------------------------------------------------===//

// UTF-16 units to UTF-8; a high surrogate takes the unit after it along when
// that is no low surrogate, lone surrogates are dropped.
static std::string utf16ToUtf8Skipping(const std::u16string& units) {
  std::string out;
  auto put = [&out](uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  };
  for (size_t i = 0; i < units.size();) {
    const uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < units.size()) {
        const uint32_t low = units[i + 1];
        if (low >= 0xDC00 && low <= 0xDFFF)
          put(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
      } else {
        i += 1;
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      i += 1;
    } else {
      put(u);
      i += 1;
    }
  }
  return out;
}

static std::string decodeModifiedUtf8(const std::string& bytes) {
  const size_t length = bytes.size();
  size_t p = 0;
  while (p < length && static_cast<uint8_t>(bytes[p]) < 0x80)
    ++p;
  if (p == length)
    return bytes;
  std::u16string units(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(p));
  bool sawSurrogate = false;
  auto malformedAt = [](size_t pos) { throw std::runtime_error("malformed input around byte " + integerText(pos)); };
  auto isContinuation = [](uint8_t b) { return (b & 0xC0) == 0x80; };
  while (p < length) {
    const uint8_t c = static_cast<uint8_t>(bytes[p]);
    switch (c >> 4) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      units += static_cast<char16_t>(c);
      p += 1;
      break;
    case 12:
    case 13: {
      const size_t count = p + 2;
      if (count > length)
        throw std::runtime_error("malformed input: partial character at end");
      const uint8_t second = static_cast<uint8_t>(bytes[p + 1]);
      if (!isContinuation(second))
        malformedAt(count);
      units += static_cast<char16_t>(((c & 0x1F) << 6) | (second & 0x3F));
      p = count;
      break;
    }
    case 14: {
      const size_t count = p + 3;
      if (count > length)
        throw std::runtime_error("malformed input: partial character at end");
      const uint8_t second = static_cast<uint8_t>(bytes[p + 1]);
      const uint8_t third = static_cast<uint8_t>(bytes[p + 2]);
      if (!isContinuation(second) || !isContinuation(third))
        malformedAt(count - 1);
      const char16_t unit = static_cast<char16_t>(((c & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F));
      if (unit >= 0xD800 && unit <= 0xDFFF)
        sawSurrogate = true;
      units += unit;
      p = count;
      break;
    }
    default: malformedAt(p);
    }
  }
  return sawSurrogate ? utf16ToUtf8Skipping(units) : bytes;
}

std::string readModifiedUtf8(std::istream& in) {
  const uint16_t length = readU2(in);
  const std::vector<uint8_t> raw = readBytes(in, length);
  return decodeModifiedUtf8(std::string(raw.begin(), raw.end()));
}

//===----------------------------------------------------------------------===//
// Constant-pool entries
//===----------------------------------------------------------------------===//

ConstantPoolEntry::~ConstantPoolEntry() = default;

void CPEUtf8::print(std::ostream& os) const {
  os << "{tag=Utf8; value=\"" << value << "\"}";
}

void CPEUnicode::print(std::ostream& os) const {
  os << value << "[Unicode]";
}

std::string CPEInteger::getString() const {
  return integerText(value);
}
void CPEInteger::print(std::ostream& os) const {
  os << "{tag=Integer; value=" << streamText(value) << "}";
}
std::string CPEInteger::describe() const {
  return "Integer " + streamText(value);
}

std::string CPEFloat::getString() const {
  return floatingText(value, 9);
}
void CPEFloat::print(std::ostream& os) const {
  os << "{tag=Float; value=" << streamText(value) << "}";
}
std::string CPEFloat::describe() const {
  return "Float " + streamText(value);
}

std::string CPELong::getString() const {
  return integerText(value);
}
void CPELong::print(std::ostream& os) const {
  os << "{tag=Long; value=" << streamText(value) << "}";
}
std::string CPELong::describe() const {
  return "Long " + streamText(value);
}

std::string CPEDouble::getString() const {
  return floatingText(value, 17);
}
void CPEDouble::print(std::ostream& os) const {
  os << "{tag=Double; value=" << streamText(value) << "}";
}
std::string CPEDouble::describe() const {
  return "Double " + streamText(value);
}

namespace {
// Pool entries that name other entries may name each other in a malformed
// file; a bound on the chain keeps such a cycle from exhausting the stack.
class ReferenceDepth {
public:
  ReferenceDepth() {
    if (++sDepth > kMaxDepth) {
      --sDepth;
      throwMalformed("constant pool entries refer to each other in a cycle");
    }
  }
  ~ReferenceDepth() { --sDepth; }
  ReferenceDepth(const ReferenceDepth&) = delete;
  ReferenceDepth& operator=(const ReferenceDepth&) = delete;

private:
  static constexpr int kMaxDepth = 8;
  static thread_local int sDepth;
};
thread_local int ReferenceDepth::sDepth = 0;
} // namespace

std::string CPEClass::getString() const {
  ReferenceDepth guard;
  return entryAt(*pool, name_index).getString();
}

void CPEClass::validate() const {
  if (name_index >= pool->entries.size()) {
    vrdx::LogFormatter(vrd::LOG_ERROR, "SRB file contains illegal name index).");
    throw vrdx::StatusException(vrd::STATUS_SRB_ERROR);
  }
}

void CPEClass::print(std::ostream& os) const {
  os << "{tag=Class; name_index=" << name_index;
  if (name_index != 0)
    os << " [" << getString() << "]";
  os << "}";
}

std::string CPEClass::describe() const {
  bool isInterface = false;
  for (const ConstantPoolEntry* e : pool->classInfo->interfaces)
    isInterface = isInterface || e == this;
  return (isInterface ? "Interface " : "Class ") + toDottedClassName(getString());
}

std::string CPEString::getString() const {
  ReferenceDepth guard;
  return entryAt(*pool, string_index).getString();
}
void CPEString::print(std::ostream& os) const {
  os << "{tag=String; string_index=" << string_index << " [" << getString() << "]}";
}
std::string CPEString::describe() const {
  return "\"" + getString() + "\"";
}

std::string CPERef::getString() const {
  ReferenceDepth guard;
  const ConstantPoolEntry& cls = entryAt(*pool, classIndex);
  if (dynamic_cast<const CPEClass*>(&cls) == nullptr) {
    util::writeStandardErrorLine("CPERef : pool[" + integerText(classIndex) + "] != CPEClass ");
    throw std::runtime_error((classicFormat("Reading SRB error:  pool[%d] != CPEClass") % classIndex).str());
  }
  const ConstantPoolEntry& nat = entryAt(*pool, nameAndTypeIndex);
  if (dynamic_cast<const CPENameAndType*>(&nat) == nullptr) {
    util::writeStandardErrorLine("CPERef : pool[" + integerText(nameAndTypeIndex) + "] != CPENameAndType ");
    throw std::runtime_error(
        (classicFormat("Reading SRB error:  pool[%d] !=  CPENameAndType") % nameAndTypeIndex).str());
  }
  return cls.getString() + "." + nat.getString();
}

void CPERef::printRef(std::ostream& os, const char* kind) const {
  os << "{tag=" << kind << "; classIndex=" << classIndex << "; "
     << "nameAndTypeIndex=" << nameAndTypeIndex << "}";
}

// Source-notation signature of a method descriptor: "name(double, boolean)".
static std::string sourceSignature(const std::string& name, const std::string& desc) {
  auto typeName = [&desc](size_t& pos) -> std::string {
    size_t dims = 0;
    while (pos < desc.size() && desc[pos] == '[') {
      ++dims;
      ++pos;
    }
    std::string t;
    if (pos >= desc.size())
      return "?";
    switch (desc[pos]) {
    case 'B': t = "byte"; break;
    case 'C': t = "char"; break;
    case 'D': t = "double"; break;
    case 'F': t = "float"; break;
    case 'I': t = "int"; break;
    case 'J': t = "long"; break;
    case 'S': t = "short"; break;
    case 'Z': t = "boolean"; break;
    case 'V': t = "void"; break;
    case 'L': {
      const size_t end = desc.find(';', pos);
      if (end == std::string::npos) {
        pos = desc.size();
        return "?";
      }
      t = toDottedClassName(desc.substr(pos + 1, end - pos - 1));
      pos = end;
      break;
    }
    default: t = "?";
    }
    ++pos;
    for (size_t i = 0; i < dims; ++i)
      t += "[]";
    return t;
  };
  std::string out = name + "(";
  size_t pos = desc.find('(');
  const size_t close = desc.rfind(')');
  if (pos == std::string::npos || close == std::string::npos || close < pos)
    return name + desc;
  ++pos;
  bool first = true;
  while (pos < close) {
    if (!first)
      out += ", ";
    out += typeName(pos);
    first = false;
  }
  return out + ")";
}

std::string CPEMethodRef::describe() const {
  const auto* nat = dynamic_cast<const CPENameAndType*>(&entryAt(*pool, nameAndTypeIndex));
  if (nat == nullptr)
    return {};
  return "Method " + sourceSignature(entryAt(*pool, nat->name_index).getString(),
                                     entryAt(*pool, nat->descriptor_index).getString());
}

std::string CPENameAndType::getString() const {
  ReferenceDepth guard;
  return entryAt(*pool, name_index).getString() + entryAt(*pool, descriptor_index).getString();
}

void CPENameAndType::print(std::ostream& os) const {
  os << "{tag=NameAndType; name_index=" << name_index << "; descriptor_index=" << descriptor_index << "}";
}

std::string CPENameAndType::describe() const {
  return sourceSignature(entryAt(*pool, name_index).getString(), entryAt(*pool, descriptor_index).getString());
}

//===----------------------------------------------------------------------===//
// Pool, fields, methods, class
//===----------------------------------------------------------------------===//

template <class T> static std::unique_ptr<T> makeRef(std::istream& in) {
  auto e = std::make_unique<T>();
  e->classIndex = readU2(in);
  e->nameAndTypeIndex = readU2(in);
  return e;
}

static std::unique_ptr<ConstantPoolEntry> readEntry(std::istream& in, int slot) {
  const uint8_t tag = readU1(in);
  switch (tag) {
  case 1: {
    auto e = std::make_unique<CPEUtf8>();
    e->value = readModifiedUtf8(in);
    return e;
  }
  case 2: {
    auto e = std::make_unique<CPEUnicode>();
    const uint32_t length = readU4(in);
    if (length >= 0x80000000u)
      throw std::length_error("byte vector too long");
    e->bytes = readBytes(in, length);
    e->value.assign(e->bytes.begin(), e->bytes.end());
    return e;
  }
  case 3: {
    auto e = std::make_unique<CPEInteger>();
    e->value = static_cast<int32_t>(readU4(in));
    return e;
  }
  case 4: {
    auto e = std::make_unique<CPEFloat>();
    const uint32_t bits = readU4(in);
    std::memcpy(&e->value, &bits, sizeof bits);
    return e;
  }
  case 5: {
    auto e = std::make_unique<CPELong>();
    e->value = static_cast<int64_t>(readU8(in));
    return e;
  }
  case 6: {
    auto e = std::make_unique<CPEDouble>();
    const uint64_t bits = readU8(in);
    std::memcpy(&e->value, &bits, sizeof bits);
    return e;
  }
  case 7: {
    auto e = std::make_unique<CPEClass>();
    e->name_index = readU2(in);
    return e;
  }
  case 8: {
    auto e = std::make_unique<CPEString>();
    e->string_index = readU2(in);
    return e;
  }
  case 9: return makeRef<CPEFieldRef>(in);
  case 10: return makeRef<CPEMethodRef>(in);
  case 11: return makeRef<CPEInterfaceMethodRef>(in);
  case 12: {
    auto e = std::make_unique<CPENameAndType>();
    e->name_index = readU2(in);
    e->descriptor_index = readU2(in);
    return e;
  }
  default:
    util::writeStandardErrorLine("Unknown tag @ " + integerText(slot) + ":" + integerText(tag) + ":");
    throw util::RuntimeErrorST("Unknown tag");
  }
}

ConstantPool::ConstantPool(ClassInfo* owner, std::istream& in, int count) : classInfo(owner) {
  // Slots grow as entries arrive, so a huge count in a short file fails as
  // truncated before its table is made.
  int i = 1;
  while (i < count) {
    std::unique_ptr<ConstantPoolEntry> e = readEntry(in, i);
    e->index = i;
    e->pool = this;
    const bool wide = dynamic_cast<CPELong*>(e.get()) != nullptr || dynamic_cast<CPEDouble*>(e.get()) != nullptr;
    entries.resize(static_cast<size_t>(i) + 1);
    entries[static_cast<size_t>(i)] = std::move(e);
    i += wide ? 2 : 1;
  }
  entries.resize(static_cast<size_t>(count));
}

ConstantPool::~ConstantPool() = default;

static void readAttributes(std::istream& in, int count, const ConstantPool& pool,
                           std::vector<std::unique_ptr<Attribute>>& out) {
  for (int j = 0; j < count; ++j)
    out.push_back(readAttribute(in, j, pool));
}

FieldInfo::FieldInfo(std::istream& in, int pos, ClassInfo* owner) : position(pos), classInfo(owner) {
  access_flags = readU2(in);
  name_index = readU2(in);
  descriptor_index = readU2(in);
  attributes_count = readU2(in);
  readAttributes(in, attributes_count, *owner->constant_pool, attributes);
}

FieldInfo::~FieldInfo() = default;

MethodInfo::MethodInfo(std::istream& in, int pos, ClassInfo* owner) : position(pos), classInfo(owner) {
  access_flags = readU2(in);
  name_index = readU2(in);
  descriptor_index = readU2(in);
  attributes_count = readU2(in);
  readAttributes(in, static_cast<int>(attributes_count), *owner->constant_pool, attributes);
}

MethodInfo::~MethodInfo() = default;

// An index that must name an entry: out of range fails; an empty slot gives
// null (slot 0 stands for "none").
static const ConstantPoolEntry* slotAt(const ConstantPool& pool, int index) {
  if (static_cast<size_t>(index) >= pool.entries.size())
    throwMalformed("constant pool index " + integerText(index) + " out of range");
  return pool.entries[static_cast<size_t>(index)].get();
}

ClassInfo::ClassInfo(std::istream& in) {
  magic = readU4(in);
  if (magic != kMagic) {
    util::writeStandardErrorLine("invalid magic: 0x" + hexNumber(magic));
    throw std::runtime_error((classicFormat("SRB file contains invalid magic word '0x%08x'") % magic).str());
  }
  minor_version = readU2(in);
  major_version = readU2(in);
  if (major_version > kMaxMajorVersion) {
    util::writeStandardErrorLine("Unknown version: " + integerText(major_version) + "." + integerText(minor_version));
    throw std::runtime_error(
        (classicFormat("SRB file contains bytecode of version %d.%d, not supported.") % major_version % minor_version)
            .str());
  }
  constant_pool_count = readU2(in);
  constant_pool = std::make_unique<ConstantPool>(this, in, constant_pool_count);
  access_flags = readU2(in);
  constant_pool->this_class_index = readU2(in);
  if (constant_pool->this_class_index >= constant_pool_count) {
    util::writeStandardErrorLine("this_class_index not in pool: " + integerText(constant_pool->this_class_index) +
                                 " >= " + integerText(constant_pool_count));
    throw std::runtime_error((classicFormat("Reading SRB failed (class index %d not in pool (count %d)).") %
                              constant_pool->this_class_index % constant_pool_count)
                                 .str());
  }
  this_class = slotAt(*constant_pool, constant_pool->this_class_index);
  constant_pool->super_class_index = readU2(in);
  super_class = slotAt(*constant_pool, constant_pool->super_class_index);
  const uint16_t interfaceCount = readU2(in);
  for (int i = 0; i < interfaceCount; ++i)
    interfaces.push_back(slotAt(*constant_pool, readU2(in)));
  const uint16_t fieldCount = readU2(in);
  for (int i = 0; i < fieldCount; ++i)
    fields.push_back(std::make_unique<FieldInfo>(in, i, this));
  const uint16_t methodCount = readU2(in);
  for (int i = 0; i < methodCount; ++i)
    methods.push_back(std::make_unique<MethodInfo>(in, i, this));
  const uint16_t attributeCount = readU2(in);
  readAttributes(in, attributeCount, *constant_pool, attributes);
  for (size_t i = 1; i < constant_pool->entries.size(); ++i)
    if (constant_pool->entries[i])
      constant_pool->entries[i]->validate();
}

// Members go in reverse order: the pool, declared first, outlives everything
// that points into it.
ClassInfo::~ClassInfo() = default;

//===----------------------------------------------------------------------===//
// Descriptors
//===----------------------------------------------------------------------===//

static bool endsWith(const std::string& text, size_t end, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return end >= n && text.compare(end - n, n, suffix) == 0;
}

[[noreturn]] static void throwBadDescriptor(const std::string& desc) {
  throw vrdx::StatusException(vrd::STATUS_SRB_ERROR, "decodeType() failed, desc was " + desc);
}

size_t decodeType(const std::string& desc, size_t pos, int* code, bool isArray) {
  while (true) {
    if (pos >= desc.size())
      throwBadDescriptor(desc);
    const char c = desc[pos];
    int result = vrd::AAT_UNKNOWN;
    switch (c) {
    case '[':
      ++pos;
      isArray = true;
      continue;
    case 'B':
    case 'C':
    case 'F':
    case 'J':
    case 'S': result = vrd::AAT_UNKNOWN; break;
    case 'D': result = isArray ? vrd::AAT_FLOAT_ARRAY : vrd::AAT_FLOAT; break;
    case 'I': result = isArray ? vrd::AAT_UNKNOWN : vrd::AAT_INT; break;
    case 'V': result = isArray ? vrd::AAT_UNKNOWN : vrd::AAT_VOID; break;
    case 'Z': result = isArray ? vrd::AAT_BOOL_ARRAY : vrd::AAT_BOOL; break;
    case 'L': {
      const size_t end = desc.find(';', pos);
      if (end == std::string::npos)
        throwBadDescriptor(desc);
      if (code != nullptr) {
        if (endsWith(desc, end, "java/lang/String"))
          *code = isArray ? vrd::AAT_STR_ARRAY : vrd::AAT_STR;
        else if (endsWith(desc, end, "com/ostrell/gc/FloatArray"))
          *code = vrd::AAT_FLOAT_ARRAY;
        else if (endsWith(desc, end, "com/ostrell/gc/BoolArray"))
          *code = vrd::AAT_BOOL_ARRAY;
        else if (endsWith(desc, end, "com/ostrell/gc/StringArray"))
          *code = vrd::AAT_STR_ARRAY;
        else
          *code = vrd::AAT_UNKNOWN;
      }
      return end + 1;
    }
    default: throwBadDescriptor(desc);
    }
    if (code != nullptr)
      *code = result;
    return pos + 1;
  }
}

int decodeMethodDescriptor(const std::string& desc, std::vector<int>* codes) {
  const size_t open = desc.find('(');
  const size_t close = desc.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
    throwBadDescriptor(desc);
  int returnCode = vrd::AAT_UNKNOWN;
  decodeType(desc, close + 1, &returnCode);
  std::vector<int> result{returnCode};
  size_t pos = open + 1;
  while (pos < close) {
    int c = vrd::AAT_UNKNOWN;
    pos = decodeType(desc, pos, &c);
    result.push_back(c);
  }
  const int count = static_cast<int>(result.size()) - 1;
  if (codes != nullptr)
    *codes = std::move(result);
  return count;
}

std::string toDottedClassName(const std::string& name) {
  if (name.empty())
    return {};
  std::string out = name;
  size_t dims = 0;
  if (out[0] == '[') {
    for (char c : out)
      dims += c == '[' ? 1 : 0;
    out = out.substr(std::min(dims, out.size()));
    for (size_t i = 0; i < dims; ++i)
      out += "[]";
  }
  for (char& c : out)
    if (c == '$' || c == '/')
      c = '.';
  return out;
}
