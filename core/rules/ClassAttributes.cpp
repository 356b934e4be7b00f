//===- core/rules/ClassAttributes.cpp - Attributes of a compiled rule file ===//
#include "core/rules/ClassAttributes.h"

#include "core/rules/ClassFileInput.h"
#include "core/rules/ClassInfo.h"
#include "core/rules/OpcodeTable.h"

#include <boost/format.hpp>

#include <cstring>
#include <iomanip>
#include <locale>
#include <stdexcept>

using namespace classfile;

// Lengths of 2^31 and more cannot be held by the int members.
static int checkedLength(uint32_t length) {
  // The largest length accepted is 0x7FFFFFFF, 2147483647. One more, 0x80000000, would turn
  // negative in the cast, and a negative int widened to uint64_t for readBytes would ask for an
  // enormous number of bytes.
  if (length >= 0x80000000u)
    throw std::length_error("byte vector too long");
  return static_cast<int>(length);
}

// The derived constructor supplies the length, while name and name_index are filled in by
// readAttribute only once the whole object has been built. A constructor therefore can't rely on
// them.
Attribute::Attribute(const ConstantPool* p, int pos, int length) : pool(p), position(pos), attribute_length(length) {}

Attribute::~Attribute() = default;

// Ends without a separator or line break, because the print methods of the derived types call this
// first and then continue the same line with a text of their own.
void Attribute::print(std::ostream& os) const {
  os << "name=" << name << "; attribute_length=" << attribute_length;
}

//===----------------------------------------------------------------------===//
// Records
//===----------------------------------------------------------------------===//

ExceptionInfo::ExceptionInfo(std::istream& in, const ConstantPool* p) : pool(p) {
  // The fields are read in the order they have in the stream, two bytes each, so reordering these
  // statements would swap their meaning. One record takes 8 bytes.
  start_pc = readU2(in);
  end_pc = readU2(in);
  handler_pc = readU2(in);
  catch_type = readU2(in);
}
ExceptionInfo::~ExceptionInfo() = default;

InnerClassInfo::InnerClassInfo(std::istream& in, int pos, const ConstantPool* p) : position(pos), pool(p) {
  // Only these four fields come from the stream, 8 bytes in all. The position is the record's
  // index in its table, handed in by the caller and used as the label when printing.
  inner_class_info_index = readU2(in);
  outer_class_info_index = readU2(in);
  inner_name_index = readU2(in);
  inner_class_access_flags = readU2(in);
}
InnerClassInfo::~InnerClassInfo() = default;

LineNumberInfo::LineNumberInfo(std::istream& in, int pos) : position(pos) {
  // One record takes 4 bytes, the code offset first and then the line it belongs to.
  start_pc = readU2(in);
  line_number = readU2(in);
}
LineNumberInfo::~LineNumberInfo() = default;

LocalVariableInfo::LocalVariableInfo(std::istream& in, int pos, const ConstantPool* p) : position(pos), pool(p) {
  // A record takes 10 bytes. The last field, index, is the local slot that findLocalVariable
  // compares with; the name and descriptor are pool indices that stay unresolved until printLocal
  // looks them up.
  start_pc = readU2(in);
  length = readU2(in);
  name_index = readU2(in);
  descriptor_index = readU2(in);
  index = readU2(in);
}
LocalVariableInfo::~LocalVariableInfo() = default;

//===----------------------------------------------------------------------===//
// Code
//===----------------------------------------------------------------------===//

AttributeCode::AttributeCode(std::istream& in, int pos, int length, const ConstantPool& p)
    : Attribute(&p, pos, length) {
  max_stack = readU2(in);
  max_locals = readU2(in);
  // The length has to pass checkedLength before it is widened again for readBytes on the next
  // line, since code_length is a signed int.
  code_length = checkedLength(readU4(in));
  code = readBytes(in, static_cast<uint64_t>(code_length));
  // The handler table follows the code bytes directly and is present even when empty, as a count
  // of 0. Skipping the count would make the attribute count below read the wrong two bytes.
  exception_table_length = readU2(in);
  for (int i = 0; i < exception_table_length; ++i)
    exception_table.push_back(std::make_unique<ExceptionInfo>(in, &p));
  attributes_count = readU2(in);
  // A Code attribute carries attributes of its own, so reading it goes back through readAttribute,
  // with j as the position within this nested list.
  for (int j = 0; j < attributes_count; ++j) {
    attributes.push_back(readAttribute(in, j, p));
    // The three shortcuts set below are plain pointers to objects owned by the attributes vector.
    // They stay valid while the vector grows, because only the unique_ptrs move and not the
    // objects. When a kind occurs more than once, the last one read is kept.
    const Attribute* a = attributes.back().get();
    if (auto* lvt = dynamic_cast<const AttributeLocalVariableTable*>(a))
      localVariableTable = lvt;
    else if (auto* lnt = dynamic_cast<const AttributeLineNumberTable*>(a))
      lineNumberTable = lnt;
    else if (auto* smt = dynamic_cast<const AttributeStackMap*>(a))
      stackMap = smt;
  }
}

AttributeCode::~AttributeCode() = default;

const LocalVariableInfo* AttributeCode::findLocalVariable(int slot) const {
  // A method without a table of local variables is normal input. The null answer makes printLocal
  // show the bare slot number.
  if (localVariableTable == nullptr)
    return nullptr;
  // Entries are matched by slot number alone, in table order, so the first entry wins when several
  // variables share a slot.
  for (const auto& v : localVariableTable->localVariableTable)
    if (v->index == slot)
      return v.get();
  return nullptr;
}

namespace {
// Bounds-checked operand reads of a bytecode listing.
class CodeCursor {
public:
  // Keeps a reference and no copy, so the code vector must outlive the cursor and must not be
  // resized while it is in use.
  explicit CodeCursor(const std::vector<uint8_t>& code) : mCode(code) {}
  // Written as a subtraction so that a huge n can't wrap around as pos + n could. The first test
  // keeps the subtraction itself from going below zero: with 10 bytes, has(8, 2) holds, while
  // has(8, 3) and has(11, 0) don't.
  bool has(size_t pos, size_t n) const { return pos <= mCode.size() && n <= mCode.size() - pos; }
  // This and the reads below don't check the range themselves. A caller must have asked has() for
  // all the bytes it is about to read.
  uint32_t u1(size_t pos) const { return mCode[pos]; }
  uint32_t u2(size_t pos) const { return (u1(pos) << 8) | u1(pos + 1); }
  int32_t s1(size_t pos) const { return static_cast<int8_t>(mCode[pos]); }
  // Going through int16_t extends the sign: the bytes FF FE give 65534 in u2 and -2 here.
  int32_t s2(size_t pos) const { return static_cast<int16_t>(u2(pos)); }
  // The two halves are joined as unsigned values and converted last, so that no signed value is
  // shifted. FF FF FF FD becomes 0xFFFFFFFD and then -3.
  int32_t s4(size_t pos) const { return static_cast<int32_t>((u2(pos) << 16) | u2(pos + 2)); }

private:
  const std::vector<uint8_t>& mCode;
};
} // namespace

static void printPoolReference(std::ostream& os, const ConstantPool& pool, uint32_t index) {
  os << " #" << index << " <";
  // A listing should survive a bad index: an entry that can't be found or described prints as
  // "<?>" and the remaining instructions still follow.
  try {
    os << entryAt(pool, index).describe();
  } catch (const std::exception&) {
    os << "?";
  }
  os << ">";
}

static void printLocal(std::ostream& os, const AttributeCode& code, uint32_t slot) {
  os << " " << slot;
  const LocalVariableInfo* v = code.findLocalVariable(static_cast<int>(slot));
  if (v == nullptr)
    return;
  // The two pool indices come from the local variable table and may be wrong even when the slot
  // matched. A failed lookup is marked with "(?)" and doesn't end the listing.
  try {
    os << " (" << entryAt(*code.pool, v->descriptor_index).getString() << " "
       << entryAt(*code.pool, v->name_index).getString() << ")";
  } catch (const std::exception&) {
    os << " (?)";
  }
}

// Prints the operands of the instruction at pc; answers its length, or 0 when
// its operands run past the code.
static size_t printOperands(std::ostream& os, const AttributeCode& code, const CodeCursor& c, size_t pc, int format) {
  // Indexed by the operand minus 4, so the order matters: operand 4 is "boolean", 10 is "int" and
  // 11 is "long". Operands outside 4 to 11 are printed as numbers.
  static const char* const kArrayTypes[] = {"boolean", "char", "float", "double", "byte", "short", "int", "long"};
  // The format alone decides how many operand bytes there are. The cases that take operand bytes
  // ask has() before reading them, and the length answered includes the opcode byte, so two
  // operand bytes give 3.
  switch (format) {
  case 2:
    if (!c.has(pc + 1, 2))
      return 0;
    printPoolReference(os, *code.pool, c.u2(pc + 1));
    return 3;
  case 3:
    if (!c.has(pc + 1, 1))
      return 0;
    printLocal(os, code, c.u1(pc + 1));
    return 2;
  case 4:
    if (!c.has(pc + 1, 1))
      return 0;
    printPoolReference(os, *code.pool, c.u1(pc + 1));
    return 2;
  case 5:
    if (!c.has(pc + 1, 3))
      return 0;
    printPoolReference(os, *code.pool, c.u2(pc + 1));
    os << " " << c.u1(pc + 3);
    return 4;
  case 7:
    if (!c.has(pc + 1, 2))
      return 0;
    // The same two bytes as in the next case, but printed as a plain signed value and not added to
    // pc.
    os << " " << c.s2(pc + 1);
    return 3;
  case 8:
    if (!c.has(pc + 1, 2))
      return 0;
    // Branch operands are relative to the opcode's own offset, and the listing shows the absolute
    // target: -4 at offset 10 prints 6. The sum is signed and 64 bits wide, so a target before the
    // start of the code shows as a negative number and doesn't wrap.
    os << " " << static_cast<int64_t>(pc) + c.s2(pc + 1);
    return 3;
  case 9:
    if (!c.has(pc + 1, 4))
      return 0;
    os << " " << static_cast<int64_t>(pc) + c.s4(pc + 1);
    return 5;
  case 10: {
    if (!c.has(pc + 1, 1))
      return 0;
    const uint32_t t = c.u1(pc + 1);
    if (t >= 4 && t <= 11)
      os << " " << kArrayTypes[t - 4];
    else
      os << " " << t;
    return 2;
  }
  case 11:
    if (!c.has(pc + 1, 4))
      return 0;
    // Four operand bytes belong to this instruction, but only the pool index and the byte after it
    // are printed. The fourth is skipped, yet must count in the length of 5 or the next
    // instruction would be read one byte early.
    printPoolReference(os, *code.pool, c.u2(pc + 1));
    os << " " << c.u1(pc + 3);
    return 5;
  case 12:
    if (!c.has(pc + 1, 2))
      return 0;
    // The slot is unsigned and the increment signed: the operands 03 FF mean slot 3 and -1.
    printLocal(os, code, c.u1(pc + 1));
    os << " " << c.s1(pc + 2);
    return 3;
  case 14:
    if (!c.has(pc + 1, 1))
      return 0;
    os << " " << c.s1(pc + 1);
    return 2;
  case 15:
  case 16: {
    // The operands start at the next multiple of 4 after the opcode, counted from the start of the
    // code. At pc 5 this gives 9 rounded down to 8, so bytes 6 and 7 are padding; at pc 3 it gives
    // 4 and there is no padding.
    const size_t base = (pc + 4) & ~size_t{3};
    if (!c.has(base, 12))
      return 0;
    os << " default " << static_cast<int64_t>(pc) + c.s4(base);
    if (format == 15) {
      const int64_t low = c.s4(base + 4), high = c.s4(base + 8);
      // Computed in 64 bits, because high - low can exceed the range of an int. A high just one
      // below low gives an empty table, which is accepted; anything lower is refused.
      const int64_t n = high - low + 1;
      if (n < 0 || !c.has(base + 12, static_cast<size_t>(n) * 4))
        return 0;
      for (int64_t i = 0; i < n; ++i)
        os << ", " << low + i << ": " << static_cast<int64_t>(pc) + c.s4(base + 12 + static_cast<size_t>(i) * 4);
      // The length covers opcode, padding, the three fixed words and the table. For pc 5, low 1
      // and high 3, base is 8 and n is 3, so it is 8 + 12 + 12 - 5 = 27, and the next instruction
      // starts at 32.
      return base + 12 + static_cast<size_t>(n) * 4 - pc;
    }
    // Here the second word is the number of pairs, each 8 bytes long: the value to match and then
    // the branch offset. Both are signed, and the offset is relative to pc like the default.
    const int64_t n = c.s4(base + 4);
    if (n < 0 || !c.has(base + 8, static_cast<size_t>(n) * 8))
      return 0;
    for (int64_t i = 0; i < n; ++i) {
      const size_t at = base + 8 + static_cast<size_t>(i) * 8;
      os << ", " << c.s4(at) << ": " << static_cast<int64_t>(pc) + c.s4(at + 4);
    }
    return base + 8 + static_cast<size_t>(n) * 8 - pc;
  }
  case 17: {
    // These three bytes are the modified opcode and its two-byte slot, which every form of the
    // instruction has.
    if (!c.has(pc + 1, 3))
      return 0;
    const uint32_t op = c.u1(pc + 1);
    os << " " << opcodeTable()[op].mnemonic;
    printLocal(os, code, c.u2(pc + 2));
    // Opcode 132 has a signed two-byte increment after the slot, making 6 bytes in place of 4. It
    // needs a range check of its own because the one above ends at the slot.
    if (op != 132)
      return 4;
    if (!c.has(pc + 4, 2))
      return 0;
    os << " " << c.s2(pc + 4);
    return 6;
  }
  case 18:
  case 19:
  case 20:
  // The slot is part of the opcode here, and the four formats stand for slots 0 to 3: format 20
  // prints slot 2. No operand byte follows.
  case 21: printLocal(os, code, static_cast<uint32_t>(format - 18)); return 1;
  // A format without a case prints no operands and counts as the opcode byte alone, so the listing
  // still moves on.
  default: return 1;
  }
}

void AttributeCode::print(std::ostream& os) const {
  Attribute::print(os);
  os << "; max_stack=" << max_stack << "; max_locals=" << max_locals << "; code_length=" << code_length
     << "; exception_table_length=" << exception_table_length << "\n";
  const CodeCursor cursor(code);
  for (size_t pc = 0; pc < code.size();) {
    const OpcodeInfo& info = opcodeTable()[code[pc]];
    os << std::setw(7) << pc << " " << info.mnemonic;
    const size_t length = printOperands(os, *this, cursor, pc, info.format);
    os << "\n";
    // Length 0 means that the operands were cut off. The start of a next instruction can't be
    // known then, and adding 0 to pc would repeat this one forever.
    if (length == 0) {
      os << "<operands past the end of the code>\n";
      break;
    }
    pc += length;
  }
  for (const auto& e : exception_table)
    os << "{start_pc=" << e->start_pc << "; end_pc=" << e->end_pc << "; handler_pc=" << e->handler_pc
       << "; catch_type=" << e->catch_type << "}\n";
  // The nested attributes print themselves, each in braces behind its position in this list.
  for (const auto& a : attributes) {
    os << "[" << a->position << "]={";
    a->print(os);
    os << "}\n";
  }
}

//===----------------------------------------------------------------------===//
// Small attributes
//===----------------------------------------------------------------------===//

AttributeConstantValue::AttributeConstantValue(std::istream& in, int pos, const ConstantPool& p)
    : Attribute(&p, pos, 2) {
  // The payload is this single index, which is why the constructor takes no length and records 2.
  constant_value_index = readU2(in);
}

void AttributeConstantValue::print(std::ostream& os) const {
  Attribute::print(os);
  os << ", constant_value_index=" << constant_value_index << " [" << entryAt(*pool, constant_value_index).getString()
     << "]";
}

AttributeExceptions::AttributeExceptions(std::istream& in, int pos, int length, const ConstantPool& p)
    : Attribute(&p, pos, length) {
  // The count decides how much is read, two bytes for each entry: a count of 3 consumes 8 bytes
  // with the count itself.
  number_of_exceptions = readU2(in);
  for (int i = 0; i < number_of_exceptions; ++i)
    exception_index_table.push_back(readU2(in));
}

void AttributeExceptions::print(std::ostream& os) const {
  Attribute::print(os);
  os << "; number_of_exceptions=" << number_of_exceptions;
  for (size_t i = 0; i < exception_index_table.size(); ++i)
    os << "\n[" << i << "]={" << exception_index_table[i] << "}";
}

AttributeInnerClasses::AttributeInnerClasses(std::istream& in, int pos, int length, const ConstantPool& p)
    : Attribute(&p, pos, length) {
  number_of_classes = readU2(in);
  // The loop index becomes the record's position, which print uses as its label.
  for (int i = 0; i < number_of_classes; ++i)
    classes.push_back(std::make_unique<InnerClassInfo>(in, i, &p));
}

void AttributeInnerClasses::print(std::ostream& os) const {
  Attribute::print(os);
  os << "; number_of_classes=" << number_of_classes;
  for (const auto& c : classes)
    os << "\n[" << c->position << "]={inner_class_info_index=" << c->inner_class_info_index
       << "; outer_class_info_index=" << c->outer_class_info_index << "; inner_name_index=" << c->inner_name_index
       << "; inner_class_access_flags=" << c->inner_class_access_flags << "}";
}

AttributeSourceFile::AttributeSourceFile(std::istream& in, int pos, const ConstantPool& p) : Attribute(&p, pos, 2) {
  source_file_index = readU2(in);
}

void AttributeSourceFile::print(std::ostream& os) const {
  Attribute::print(os);
  os << "; source_file_index=" << source_file_index;
}

AttributeLineNumberTable::AttributeLineNumberTable(std::istream& in, int pos, int length, const ConstantPool& p)
    : Attribute(&p, pos, length) {
  line_number_table_length = readU2(in);
  for (int i = 0; i < line_number_table_length; ++i)
    line_number_table.push_back(std::make_unique<LineNumberInfo>(in, i));
}

void AttributeLineNumberTable::print(std::ostream& os) const {
  Attribute::print(os);
  os << "; line_number_table_length=" << line_number_table_length;
  for (const auto& l : line_number_table)
    os << "\n[" << l->position << "]={start_pc=" << l->start_pc << "; line_number=" << l->line_number << "}";
}

AttributeLocalVariableTable::AttributeLocalVariableTable(std::istream& in, int pos, int length, const ConstantPool& p)
    : Attribute(&p, pos, length) {
  // The count is needed only for this loop; print takes the size of the vector.
  const uint16_t count = readU2(in);
  for (int i = 0; i < count; ++i)
    localVariableTable.push_back(std::make_unique<LocalVariableInfo>(in, i, &p));
}

void AttributeLocalVariableTable::print(std::ostream& os) const {
  Attribute::print(os);
  os << "; localVariableTableLength=" << localVariableTable.size();
  for (const auto& v : localVariableTable)
    os << "\n[" << v->position << "]={start_pc=" << v->start_pc << "; length=" << v->length
       << "; name_index=" << v->name_index << "; descriptor_index=" << v->descriptor_index << "; index=" << v->index
       << "}";
}

//===----------------------------------------------------------------------===//
// Stack maps
//===----------------------------------------------------------------------===//

StackMapEntry::Ty::~Ty() = default;

std::vector<uint8_t> StackMapEntry::TyObject::toBytes() const {
  // The tag comes first and then the index with its high byte first, the same form readTy reads:
  // index 0x0123 gives 7, 1, 35.
  return {7, static_cast<uint8_t>(cpool_index >> 8), static_cast<uint8_t>(cpool_index & 0xFF)};
}

std::vector<uint8_t> StackMapEntry::TyNewObject::toBytes() const {
  return {8, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset & 0xFF)};
}

static std::unique_ptr<StackMapEntry::Ty> readTy(std::istream& in, const ConstantPool* pool) {
  // The tag is kept as a signed byte, so an unknown tag 0xFF is reported as -1 in the message
  // below.
  const int8_t tag = static_cast<int8_t>(readU1(in));
  switch (tag) {
  case 0: return std::make_unique<StackMapEntry::TyBogus>();
  case 1: return std::make_unique<StackMapEntry::TyInteger>();
  case 2: return std::make_unique<StackMapEntry::TyFloat>();
  case 3: return std::make_unique<StackMapEntry::TyDouble>();
  case 4: return std::make_unique<StackMapEntry::TyLong>();
  case 5: return std::make_unique<StackMapEntry::TyNull>();
  case 6: return std::make_unique<StackMapEntry::TyInitObject>();
  case 7: {
    // Of the known tags only 7 and 8 are followed by data, two bytes each. The others consist of
    // the tag byte alone.
    auto t = std::make_unique<StackMapEntry::TyObject>();
    t->cpool_index = readU2(in);
    t->pool = pool;
    return t;
  }
  case 8: {
    auto t = std::make_unique<StackMapEntry::TyNewObject>();
    t->offset = readU2(in);
    return t;
  }
  default:
    // An unknown tag has to end the reading: how many bytes belong to it isn't known, so nothing
    // after it could be located.
    throw std::runtime_error((boost::format("Reading SRB failed: readTy() : Unknown type: %d", std::locale::classic()) %
                              static_cast<int>(tag))
                                 .str());
  }
}

StackMapEntry::StackMapEntry(std::istream& in, const ConstantPool* pool) {
  (void)readU1(in); // the frame type: every entry is a full frame here
  // Each list is preceded by its own count, and its entries vary in length, so the stack count can
  // be found only after all locals are read. A frame with one integer local and an empty stack
  // takes 1 + 2 + 2 + 1 + 2 = 8 bytes.
  offset = readU2(in);
  const uint16_t localCount = readU2(in);
  for (int i = 0; i < localCount; ++i)
    locals.push_back(readTy(in, pool));
  const uint16_t stackCount = readU2(in);
  for (int i = 0; i < stackCount; ++i)
    stack.push_back(readTy(in, pool));
}

StackMapEntry::~StackMapEntry() = default;

AttributeStackMap::AttributeStackMap(std::istream& in, int pos, int length, const ConstantPool& p)
    : Attribute(&p, pos, length) {
  numberOfEntries = readU2(in);
  for (int i = 0; i < numberOfEntries; ++i)
    entries.push_back(std::make_unique<StackMapEntry>(in, &p));
}

void AttributeStackMap::print(std::ostream& os) const {
  Attribute::print(os);
  os << "; numberOfEntries=" << numberOfEntries;
  for (size_t i = 0; i < entries.size(); ++i)
    os << "\n[" << i << "]={offset=" << entries[i]->offset << "; locals=" << entries[i]->locals.size()
       << "; stack=" << entries[i]->stack.size() << "}";
}

//===----------------------------------------------------------------------===//
// Annotations
//===----------------------------------------------------------------------===//

static void checkDepth(int depth) {
  // Annotations and their values build each other recursively, one constructor call per level, so
  // the nesting in the input sets the depth of the call stack. A depth equal to the limit still
  // passes.
  if (depth > kMaxElementValueDepth)
    throwMalformed("annotation values nested too deeply");
}

AnnotationInfo::AnnotationInfo(std::istream& in, const ClassInfo* ci, int depth) : classInfo(ci) {
  checkDepth(depth);
  type_index = readU2(in);
  num_element_value_pairs = readU2(in);
  // Values directly inside an annotation are named, hence true, and lie one level deeper than the
  // annotation.
  for (uint64_t i = 0; i < num_element_value_pairs; ++i)
    element_value_pairs.push_back(std::make_unique<ElementValue>(in, ci, true, depth + 1));
}

AnnotationInfo::~AnnotationInfo() = default;

ElementValue::ElementValue(std::istream& in, const ClassInfo* ci, bool withName, int depth)
    : classInfo(ci), hasName(withName) {
  checkDepth(depth);
  // Array elements carry no name in the stream. Reading one for them would swallow the tag and
  // shift everything after it.
  if (withName)
    element_name_index = readU2(in);
  tag = static_cast<char>(readU1(in));
  switch (tag) {
  // These tags share one payload, a pool index of two bytes; the tag tells how the entry is to be
  // understood.
  case 'B':
  case 'C':
  case 'D':
  case 'F':
  case 'I':
  case 'J':
  case 'S':
  case 'Z':
  case 's': const_value_index = readU2(in); break;
  case 'e':
    type_name_index = readU2(in);
    const_name_index = readU2(in);
    break;
  case 'c': class_info_index = readU2(in); break;
  case '@': annotation_value = std::make_unique<AnnotationInfo>(in, ci, depth + 1); break;
  case '[':
    // Each element brings its own tag, so elements may differ in kind and length. An array of two
    // 'I' values takes 1 + 2 + 3 + 3 = 9 bytes from its tag on. A count of 0 leaves values empty.
    num_values = readU2(in);
    for (uint64_t i = 0; i < num_values; ++i)
      values.push_back(std::make_unique<ElementValue>(in, ci, false, depth + 1));
    break;
  default: break; // unknown tags carry no payload
  }
}

ElementValue::~ElementValue() = default;

AttributeRuntimeAnnotations::AttributeRuntimeAnnotations(std::istream& in, int pos, const ConstantPool& p)
    : Attribute(&p, pos, 0) {
  // The constructor isn't given the attribute's length. The counts and tags inside the annotations
  // determine how many bytes are consumed.
  num_annotations = readU2(in);
  for (uint64_t i = 0; i < num_annotations; ++i)
    annotations.push_back(std::make_unique<AnnotationInfo>(in, p.classInfo));
}

void AttributeRuntimeAnnotations::print(std::ostream& os) const {
  Attribute::print(os);
  os << "; num_annotations=" << num_annotations;
}

AttributeRuntimeParameterAnnotations::AttributeRuntimeParameterAnnotations(std::istream& in, int pos,
                                                                           const ConstantPool& p)
    : Attribute(&p, pos, 0) {
  num_parametes = readU2(in);
  for (int i = 0; i < num_parametes; ++i)
    parameter_annotations.push_back(std::make_unique<AnnotationInfo>(in, p.classInfo));
}

void AttributeRuntimeParameterAnnotations::print(std::ostream& os) const {
  Attribute::print(os);
  os << "; num_parametes=" << num_parametes;
}

AttributeUnknown::AttributeUnknown(std::istream& in, int pos, int length, const ConstantPool& p)
    : Attribute(&p, pos, length) {
  // The length passed checkedLength in readAttribute, so it isn't negative here. Reading the bytes
  // also moves the stream on to whatever follows this attribute.
  info = readBytes(in, static_cast<uint64_t>(length));
}

void AttributeUnknown::print(std::ostream& os) const {
  Attribute::print(os);
  // Sixteen bytes go on a line, with a line break before the first. The cast to int is needed
  // because a uint8_t would be written as a character.
  for (size_t i = 0; i < info.size(); ++i)
    os << ((i % 16 == 0) ? "\n" : " ") << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(info[i])
       << std::dec;
}

//===----------------------------------------------------------------------===//
// readAttribute
//===----------------------------------------------------------------------===//

std::unique_ptr<Attribute> readAttribute(std::istream& in, int position, const ConstantPool& pool) {
  // Each attribute starts with these 6 bytes, name index and then length, and the type
  // constructors expect the stream to stand right after them.
  const uint16_t nameIndex = readU2(in);
  const uint32_t length = readU4(in);
  // The name alone selects the type, so the pool must already hold its entries when attributes are
  // read.
  const std::string name = entryAt(pool, nameIndex).getString();
  // The Synthetic and Deprecated types aren't given the stream and consume nothing beyond the
  // header. A name that matches none of the known ones keeps its payload as raw bytes.
  std::unique_ptr<Attribute> a;
  if (name == "Code")
    a = std::make_unique<AttributeCode>(in, position, static_cast<int>(length), pool);
  else if (name == "ConstantValue")
    a = std::make_unique<AttributeConstantValue>(in, position, pool);
  else if (name == "Exceptions")
    a = std::make_unique<AttributeExceptions>(in, position, static_cast<int>(length), pool);
  else if (name == "InnerClasses")
    a = std::make_unique<AttributeInnerClasses>(in, position, static_cast<int>(length), pool);
  else if (name == "Synthetic")
    a = std::make_unique<AttributeSynthetic>(position, pool);
  else if (name == "SourceFile")
    a = std::make_unique<AttributeSourceFile>(in, position, pool);
  else if (name == "LineNumberTable")
    a = std::make_unique<AttributeLineNumberTable>(in, position, static_cast<int>(length), pool);
  else if (name == "LocalVariableTable")
    a = std::make_unique<AttributeLocalVariableTable>(in, position, static_cast<int>(length), pool);
  else if (name == "Deprecated")
    a = std::make_unique<AttributeDeprecated>(position, pool);
  else if (name == "StackMapTable")
    a = std::make_unique<AttributeStackMap>(in, position, static_cast<int>(length), pool);
  else if (name == "RuntimeVisibleAnnotations")
    a = std::make_unique<AttributeRuntimeVisibleAnnotations>(in, position, pool);
  else if (name == "RuntimeInvisibleAnnotations")
    a = std::make_unique<AttributeRuntimeInvisibleAnnotations>(in, position, pool);
  else if (name == "RuntimeVisibleParameterAnnotations")
    a = std::make_unique<AttributeRuntimeVisibleParameterAnnotations>(in, position, pool);
  else if (name == "RuntimeInvisibleParameterAnnotations")
    a = std::make_unique<AttributeRuntimeInvisibleParameterAnnotations>(in, position, pool);
  else
    a = std::make_unique<AttributeUnknown>(in, position, checkedLength(length), pool);
  // Set here for all types at once, since no constructor receives the name.
  a->name_index = nameIndex;
  a->name = name;
  return a;
}
