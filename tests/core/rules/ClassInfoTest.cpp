//===- tests/core/rules/ClassInfoTest.cpp - Compiled rule file reader -----===//
#include "core/rules/ClassInfo.h"

#include "ClassFileBytes.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/TestLocales.h"

#include "util/RuntimeErrorST.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <locale>
#include <map>
#include <random>
#include <sstream>
#include <typeinfo>

using testsrb::Bytes;
using testsrb::classFile;
using testsrb::StdErrCapture;

namespace {

// The stream ends with this function, while the tests go on asking the model for texts. Exceptions
// of the reader pass through to the caller.
std::unique_ptr<ClassInfo> readClass(const std::string& bytes) {
  std::istringstream in(bytes);
  return std::make_unique<ClassInfo>(in);
}

// The names returned are those in the second column of the "pool" rows of the model files, so they
// must change together. They differ from the tags that print() writes, such as "Field" for a
// Fieldref.
std::string kindOf(const ConstantPoolEntry& e) {
  if (dynamic_cast<const CPEUtf8*>(&e))
    return "Utf8";
  if (dynamic_cast<const CPEUnicode*>(&e))
    return "Unicode";
  if (dynamic_cast<const CPEInteger*>(&e))
    return "Integer";
  if (dynamic_cast<const CPEFloat*>(&e))
    return "Float";
  if (dynamic_cast<const CPELong*>(&e))
    return "Long";
  if (dynamic_cast<const CPEDouble*>(&e))
    return "Double";
  if (dynamic_cast<const CPEClass*>(&e))
    return "Class";
  if (dynamic_cast<const CPEString*>(&e))
    return "String";
  if (dynamic_cast<const CPEFieldRef*>(&e))
    return "Fieldref";
  if (dynamic_cast<const CPEMethodRef*>(&e))
    return "Methodref";
  if (dynamic_cast<const CPEInterfaceMethodRef*>(&e))
    return "InterfaceMethodref";
  if (dynamic_cast<const CPENameAndType*>(&e))
    return "NameAndType";
  return "?";
}

// Two hex digits make one byte, so "4142" gives "AB", and an odd digit at the end is ignored. A
// lone "-" stands for the empty text; an empty last column would be lost when readModelFile splits
// the line.
std::string unhex(const std::string& h) {
  if (h == "-")
    return {};
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2)
    out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

// The counterpart of unhex, with the same "-" for no bytes. The high half comes first: 0xB1 gives
// "b1".
std::string hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out.empty() ? "-" : out;
}

// Each line becomes one row, split at tabs. A file that cannot be opened gives no rows, which the
// caller has to check. An empty line would give a row without fields, and the caller reads the
// first field of each row unasked, so model files must not contain one.
std::vector<std::vector<std::string>> readModelFile(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(testsrb::readFile(path));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream ls(line);
    while (std::getline(ls, field, '\t'))
      fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// The index is checked against the pool, but the slot must also be filled: asking for slot 0 or
// the second slot of a Long or Double would go through a null pointer. Exceptions from getString
// reach the caller, and several tests rely on that.
std::string poolText(const ClassInfo& ci, int index) {
  return ci.constant_pool->entries.at(index)->getString();
}

// The result may be null and points into the attributes of m, so the class model must outlive it.
const AttributeCode* codeOf(const MethodInfo& m) {
  return firstAttributeOf<AttributeCode>(m.attributes);
}

// Expects \p f to throw std::runtime_error with \p text after writing exactly
// \p line to the standard error stream.
void expectErrorWithStdErr(const std::function<void()>& f, const char* text, const std::string& line) {
  // Capturing has to begin before f runs. The destructor puts the previous writer back, also when
  // an unexpected exception leaves this function.
  StdErrCapture cap;
  try {
    f();
    // ADD_FAILURE does not return, so the captured lines are still compared when nothing was
    // thrown.
    ADD_FAILURE() << text;
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(text, e.what());
  }
  // Comparing the whole list also catches a second line or a line split in two.
  EXPECT_EQ(std::vector<std::string>{line}, cap.lines);
}

class ClassInfoFixtures : public ::testing::TestWithParam<const char*> {};

// Test that each fixture's model equals the facts recorded when it was built: pool kinds and value texts,
// fields, and each method's descriptor, stack, locals, code bytes and local-variable table.
TEST_P(ClassInfoFixtures, ModelEqualsRecordedFacts) {
  const std::string name = GetParam();
  auto ci = readClass(testsrb::readFile(testsrb::fixturePath(name + ".srb")));
  auto rows = readModelFile(testsrb::fixturePath(name + ".model.txt"));
  // Without rows the loop below would not run a single check of a recorded fact.
  ASSERT_FALSE(rows.empty());
  // Fields, methods and variables are matched by order: each row of a kind is compared with the
  // next element of that kind, so the rows must stand in file order. Pool rows carry their own
  // index instead.
  size_t poolRows = 0, fieldNo = 0, methodNo = 0, lvtNo = 0;
  const MethodInfo* method = nullptr;
  for (const auto& r : rows) {
    if (r[0] == "class") {
      EXPECT_EQ(r[1], std::to_string(ci->major_version) + "." + std::to_string(ci->minor_version));
      EXPECT_EQ(std::stoul(r[2]), ci->constant_pool_count);
      // The vector has one element for each slot, empty ones included, so an index from the file
      // can be used without conversion.
      EXPECT_EQ(ci->constant_pool->entries.size(), ci->constant_pool_count);
      EXPECT_EQ(unhex(r[3]), ci->this_class->getString());
      ASSERT_NE(nullptr, ci->super_class);
      EXPECT_EQ(unhex(r[4]), ci->super_class->getString());
    } else if (r[0] == "pool") {
      const int index = std::stoi(r[1]);
      ASSERT_LT(static_cast<size_t>(index), ci->constant_pool->entries.size());
      const ConstantPoolEntry* e = ci->constant_pool->entries[index].get();
      ASSERT_NE(nullptr, e) << index;
      EXPECT_EQ(index, e->index);
      EXPECT_EQ(r[2], kindOf(*e)) << index;
      EXPECT_EQ(unhex(r[3]), e->getString()) << index;
      ++poolRows;
    } else if (r[0] == "field") {
      ASSERT_LT(fieldNo, ci->fields.size());
      const FieldInfo& f = *ci->fields[fieldNo];
      EXPECT_EQ(static_cast<int>(fieldNo++), f.position);
      EXPECT_EQ(unhex(r[1]), poolText(*ci, f.name_index));
      EXPECT_EQ(unhex(r[2]), poolText(*ci, f.descriptor_index));
      EXPECT_EQ(std::stoi(r[3]), f.access_flags);
    } else if (r[0] == "method") {
      // The variable rows of a method follow its own row, so their number is known only when the
      // next method begins. The previous method is compared here, before lvtNo starts again at 0.
      if (method) {
        EXPECT_EQ(lvtNo, codeOf(*method) && codeOf(*method)->localVariableTable
                             ? codeOf(*method)->localVariableTable->localVariableTable.size()
                             : 0u);
      }
      ASSERT_LT(methodNo, ci->methods.size());
      method = ci->methods[methodNo].get();
      // The counter moves on inside the macro, which evaluates its arguments once.
      EXPECT_EQ(static_cast<int>(methodNo++), method->position);
      lvtNo = 0;
      EXPECT_EQ(unhex(r[1]), poolText(*ci, method->name_index));
      EXPECT_EQ(unhex(r[2]), poolText(*ci, method->descriptor_index));
      EXPECT_EQ(std::stoi(r[3]), method->access_flags);
      const AttributeCode* code = codeOf(*method);
      ASSERT_NE(nullptr, code);
      EXPECT_EQ(std::stoi(r[4]), code->max_stack);
      EXPECT_EQ(std::stoi(r[5]), code->max_locals);
      EXPECT_EQ(r[6], hex(code->code));
      EXPECT_EQ(static_cast<int>(code->code.size()), code->code_length);
    } else if (r[0] == "lvt") {
      // A variable row refers to the method row above it and is an error without one.
      ASSERT_NE(nullptr, method);
      const AttributeCode* code = codeOf(*method);
      ASSERT_NE(nullptr, code->localVariableTable);
      const auto& table = code->localVariableTable->localVariableTable;
      ASSERT_LT(lvtNo, table.size());
      const LocalVariableInfo& v = *table[lvtNo++];
      EXPECT_EQ(unhex(r[1]), poolText(*ci, v.name_index));
      EXPECT_EQ(unhex(r[2]), poolText(*ci, v.descriptor_index));
      EXPECT_EQ(std::stoi(r[3]), v.index);
      EXPECT_EQ(std::stoi(r[4]), v.start_pc);
      EXPECT_EQ(std::stoi(r[5]), v.length);
    }
  }
  EXPECT_EQ(fieldNo, ci->fields.size());
  EXPECT_EQ(methodNo, ci->methods.size());
  // The pool rows check just the slots they list. Counting the filled slots as well catches an
  // entry that the model has and the facts do not.
  size_t present = 0;
  for (const auto& e : ci->constant_pool->entries)
    present += e ? 1 : 0;
  EXPECT_EQ(poolRows, present);
}

INSTANTIATE_TEST_SUITE_P(All, ClassInfoFixtures,
                         ::testing::Values("Simple", "SimpleFullFrames", "OldStyle", "NoAnnotations", "Sorting",
                                           "Escape", "IntAttr", "Hidden", "HiddenLib"));

// Test that the full-frame fixture keeps its stack maps and the stripped one has none.
TEST(ClassInfo, StackMapsOfTheTwoSimpleLayouts) {
  // Both files are read by the same code, and the difference has to come from their contents
  // alone: one must yield stack maps and the other none.
  auto full = readClass(testsrb::readFile(testsrb::fixturePath("SimpleFullFrames.srb")));
  auto strip = readClass(testsrb::readFile(testsrb::fixturePath("Simple.srb")));
  size_t fullMaps = 0, stripMaps = 0;
  for (const auto& m : full->methods)
    if (codeOf(*m)->stackMap) {
      ++fullMaps;
      EXPECT_EQ(codeOf(*m)->stackMap->numberOfEntries, static_cast<int>(codeOf(*m)->stackMap->entries.size()));
    }
  for (const auto& m : strip->methods)
    stripMaps += codeOf(*m)->stackMap ? 1 : 0;
  // At least one map must be found, or the comparison of counts in the loop would never have run.
  EXPECT_GT(fullMaps, 0u);
  EXPECT_EQ(0u, stripMaps);
}

// Test that the header checks give their exact texts and standard-error lines.
TEST(ClassInfo, HeaderChecks) {
  Bytes pool;
  pool.utf8("A");
  EXPECT_NO_THROW(readClass(classFile(2, pool, 1)));
  // The length 8 is given because the text contains zero bytes. The input ends right after the
  // version, major 0x33 = 51, so the refusal has to come before the pool count is read.
  expectErrorWithStdErr([&] { readClass(std::string("\xCA\xFE\xBA\xBE\x00\x00\x00\x33", 8)); },
                        "SRB file contains bytecode of version 51.0, not supported.", "Unknown version: 51.0");
  // The two texts format the same number differently: the exception pads it to eight digits, the
  // error line writes plain 0x0.
  expectErrorWithStdErr([&] { readClass(std::string(4, '\0')); }, "SRB file contains invalid magic word '0x00000000'",
                        "invalid magic: 0x0");
  Bytes four;
  four.utf8("A").utf8("B").utf8("C").utf8("D");
  // A pool count of 5 means slots 1 to 4. Index 4 is the last one accepted, and 5 is refused
  // because it equals the count.
  EXPECT_NO_THROW(readClass(classFile(5, four, 4)));
  expectErrorWithStdErr([&] { readClass(classFile(5, four, 5)); },
                        "Reading SRB failed (class index 5 not in pool (count 5)).",
                        "this_class_index not in pool: 5 >= 5");
}

// Test that tags outside 1-12 fail with "Unknown tag" and name slot and tag on stderr.
TEST(ClassInfo, UnknownTags) {
  // 0 and 13 lie directly beside the known range, 15 further out.
  for (int tag : {0, 13, 15}) {
    StdErrCapture cap;
    Bytes pool;
    pool.u1(tag).u2(0).u2(0);
    try {
      readClass(classFile(2, pool, 1));
      FAIL() << tag;
    } catch (const util::RuntimeErrorST& e) {
      EXPECT_STREQ("Unknown tag", e.what());
    }
    // The number before the colon is the slot, 1 here, and the number after it the tag.
    EXPECT_EQ(std::vector<std::string>{"Unknown tag @ 1:" + std::to_string(tag) + ":"}, cap.lines);
  }
}

// Test that slot 0 and the slot after a Long or Double stay empty.
TEST(ClassInfo, PoolLayout) {
  // count 0 and 1: no tag is read; with count 0 even class index 0 fails
  {
    // The stream holds bytes that a count of 0 must leave alone. In the second case it is empty,
    // so an attempt to read a tag for count 1 would fail. Both pools are built without an owning
    // class.
    std::istringstream in(Bytes().u2(0).data);
    ConstantPool pool(nullptr, in, 0);
    EXPECT_TRUE(pool.entries.empty());
    std::istringstream in1(Bytes().data);
    ConstantPool pool1(nullptr, in1, 1);
    ASSERT_EQ(1u, pool1.entries.size());
    EXPECT_EQ(nullptr, pool1.entries[0]);
    StdErrCapture cap;
    EXPECT_THROW(readClass(classFile(0, Bytes(), 0)), std::runtime_error);
  }
  {
    Bytes b;
    // The Long takes slots 1 and 2, which puts "x" into slot 3 and makes the count 4. Without the
    // gap every later index in the file would point one entry too far.
    b.u1(5).u8(0x123456789ULL).utf8("x");
    auto ci = readClass(classFile(4, b, 3));
    const auto& e = ci->constant_pool->entries;
    ASSERT_EQ(4u, e.size());
    EXPECT_EQ(nullptr, e[0]);
    EXPECT_EQ("4886718345", e[1]->getString());
    EXPECT_EQ(nullptr, e[2]);
    EXPECT_EQ("x", e[3]->getString());
    EXPECT_EQ(3, e[3]->index);
    // Entries point back to their pool, which they need to resolve the indices they hold.
    EXPECT_EQ(ci->constant_pool.get(), e[3]->pool);
  }
  {
    Bytes b;
    // The Double stands in the last slot, and its second half would be slot 3, outside the count
    // of 3. The vector must not grow for it. The bits are those of 1.5.
    b.utf8("x").u1(6).u8(0x3FF8000000000000ULL);
    auto ci = readClass(classFile(3, b, 1));
    ASSERT_EQ(3u, ci->constant_pool->entries.size());
    EXPECT_EQ("1.5", ci->constant_pool->entries[2]->getString());
  }
}

// The entry is built without its tag, because the function under test begins at the two-byte
// length.
std::string decodeUtf8Entry(const std::string& bytes) {
  std::istringstream in(Bytes().u2(static_cast<uint32_t>(bytes.size())).raw(bytes).data);
  return readModifiedUtf8(in);
}

// Test that modified UTF-8 decodes with the exact results and error positions.
TEST(ClassInfo, ModifiedUtf8) {
  // A surrogate pair of three bytes each, D800 and DC00, joins into the four-byte form of U+10000.
  // A high surrogate without its partner disappears and takes the next character with it, so the
  // 'A' (0x41) is lost but the é stays. A lone low surrogate disappears alone. C0 80 stays as two
  // bytes and does not become a zero byte.
  const std::pair<std::string, std::string> good[] = {
      {"\xC3\xA9", "\xC3\xA9"},
      {std::string("\xC0\x80", 2), std::string("\xC0\x80", 2)},
      {"\xED\xA0\x80\xED\xB0\x80", "\xF0\x90\x80\x80"},
      {"\xED\xA0\x80", ""},
      {"\xED\xA0\x80\x41\xC3\xA9", "\xC3\xA9"},
      {"abc", "abc"},
      {"\xED\xB0\x80z", "z"},
  };
  for (const auto& [in, out] : good)
    EXPECT_EQ(out, decodeUtf8Entry(in));
  // The position is not simply the index of the wrong byte. A stray continuation byte is reported
  // where it stands, 1 in the first case, but a bad second byte gives 2 for both a two-byte and a
  // three-byte character. A four-byte lead is refused at once, since modified UTF-8 has no such
  // form, and a character cut off by the declared length has its own text.
  const std::pair<std::string, std::string> bad[] = {
      {"\x41\x80", "malformed input around byte 1"},         {"\xC3\x41", "malformed input around byte 2"},
      {"\xE4\x41\x80", "malformed input around byte 2"},     {"\xE4\xB8", "malformed input: partial character at end"},
      {"\xC3", "malformed input: partial character at end"}, {"\xF0\x90\x80\x80", "malformed input around byte 0"},
  };
  for (const auto& [in, text] : bad) {
    try {
      decodeUtf8Entry(in);
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(text.c_str(), e.what());
    }
  }
}

// The value texts of a pool of number entries, read under \p locale.
std::vector<std::string> numberTextsUnder(const std::locale& locale) {
  Bytes b;
  // The bits are copied, not converted, so NaN, infinity and rounding reach the file exactly as
  // they are in memory.
  auto f32 = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
  };
  auto f64 = [](double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
  };
  b.u1(3).u4(static_cast<uint32_t>(-5));                                  // 1
  b.u1(5).u8(static_cast<uint64_t>(std::numeric_limits<int64_t>::min())); // 2,3
  b.u1(4).u4(f32(0.1f));                                                  // 4
  b.u1(6).u8(f64(0.1));                                                   // 5,6
  b.u1(6).u8(f64(std::numeric_limits<double>::quiet_NaN()));              // 7,8
  b.u1(6).u8(f64(-std::numeric_limits<double>::infinity()));              // 9,10
  b.u1(3).u4(1234567);                                                    // 11
  b.u1(4).u4(f32(std::numeric_limits<float>::infinity()));                // 12
  b.utf8("c");                                                            // 13
  // The locale is set before reading and stays until the texts are built, so it covers a
  // conversion at either time. The bytes above were made without it.
  vrdtest::ScopedGlobalLocale scoped(locale);
  auto ci = readClass(classFile(14, b, 13));
  std::vector<std::string> texts;
  // 3, 6, 8 and 10 are left out as the empty second slots of the Long and the Doubles.
  for (int i : {1, 2, 4, 5, 7, 9, 11, 12})
    texts.push_back(poolText(*ci, i));
  return texts;
}

// The float shows nine significant digits and the double seventeen, enough to read the same value
// back. 1234567 and the minimum of int64 are long enough to reveal digit grouping.
const std::vector<std::string> kNumberTexts = {
    "-5", "-9223372036854775808", "0.100000001", "0.10000000000000001", "nan", "-inf", "1234567", "inf"};

// Test that number entries give their printf-like texts, never grouped, under a grouping locale.
TEST(ClassInfo, NumberValueTextsUnderGroupingLocale) {
  EXPECT_EQ(kNumberTexts, numberTextsUnder(vrdtest::makeGroupingLocale()));
}

// Test that number entries give the same texts under the German locale.
TEST(ClassInfo, NumberValueTextsUnderGermanLocale) {
  // German writes a comma as decimal point and groups thousands with a dot, so a text that
  // followed the locale would differ in the 0.1 entries and in 1234567.
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  EXPECT_EQ(kNumberTexts, numberTextsUnder(*german));
}

// Pool slots 1-6: Utf8 "pkg/C", its Class, Utf8 "m", Utf8 \p descriptor, their
// NameAndType and a Methodref of class and name-and-type.
Bytes methodPool(const std::string& descriptor) {
  // The callers append their own entries from slot 7 on and refer to these six by number, so the
  // order here must not change.
  Bytes b;
  b.utf8("pkg/C");
  b.u1(7).u2(1);
  b.utf8("m");
  b.utf8(descriptor);
  b.u1(12).u2(3).u2(4);
  b.u1(10).u2(2).u2(5);
  return b;
}

// Test that reference entries with slots of the wrong kind fail with the exact texts.
TEST(ClassInfo, ReferenceValueTexts) {
  Bytes b = methodPool("()V");
  b.u1(10).u2(3).u2(5); // 7 class slot is a Utf8
  b.u1(9).u2(2).u2(4);  // 8 name-and-type slot is a Utf8
  b.u1(8).u2(1);        // 9 String
  b.u1(11).u2(2).u2(5); // 10 InterfaceMethodref
  // Reading succeeds although entries 7 and 8 name slots of the wrong kind. The kind is looked at
  // only when the text is requested, which is why the failures are expected further down.
  auto ci = readClass(classFile(11, b, 2));
  // The text joins the class name, a dot, the member name and the descriptor with nothing between
  // the last two. The interface method in slot 10 must give the same.
  EXPECT_EQ("pkg/C.m()V", poolText(*ci, 6));
  EXPECT_EQ("pkg/C.m()V", poolText(*ci, 10));
  EXPECT_EQ("m()V", poolText(*ci, 5));
  EXPECT_EQ("pkg/C", poolText(*ci, 9));
  // The blanks count: the exception has two after "error:", and the error line ends with one.
  expectErrorWithStdErr([&] { poolText(*ci, 7); }, "Reading SRB error:  pool[3] != CPEClass",
                        "CPERef : pool[3] != CPEClass ");
  expectErrorWithStdErr([&] { poolText(*ci, 8); }, "Reading SRB error:  pool[4] !=  CPENameAndType",
                        "CPERef : pool[4] != CPENameAndType ");
}

// Test that the debug dump and display texts of pool entries have their fixed forms.
TEST(ClassInfo, PrintAndDescribe) {
  Bytes b = methodPool("(D[ZLx/Y;)V");
  b.u1(9).u2(2).u2(5);  // 7 Fieldref
  b.u1(8).u2(1);        // 8 String
  b.u1(11).u2(2).u2(5); // 9 InterfaceMethodref
  b.u1(3).u4(42);       // 10 Integer
  auto ci = readClass(classFile(11, b, 2));
  auto printed = [&](int i) {
    std::ostringstream os;
    ci->constant_pool->entries[i]->print(os);
    return os.str();
  };
  // Class and String entries add the text they refer to in brackets, while name-and-type and
  // reference entries show bare indices.
  EXPECT_EQ("{tag=Utf8; value=\"pkg/C\"}", printed(1));
  EXPECT_EQ("{tag=Class; name_index=1 [pkg/C]}", printed(2));
  EXPECT_EQ("{tag=NameAndType; name_index=3; descriptor_index=4}", printed(5));
  EXPECT_EQ("{tag=Method; classIndex=2; nameAndTypeIndex=5}", printed(6));
  EXPECT_EQ("{tag=Field; classIndex=2; nameAndTypeIndex=5}", printed(7));
  EXPECT_EQ("{tag=String; string_index=1 [pkg/C]}", printed(8));
  EXPECT_EQ("{tag=InterfaceMethodRef; classIndex=2; nameAndTypeIndex=5}", printed(9));
  EXPECT_EQ("{tag=Integer; value=42}", printed(10));
  const auto& e = ci->constant_pool->entries;
  // These are display texts: slashes become dots, type letters become type names, and the return
  // type is left out. A Utf8 entry has no display text, so its result is empty.
  EXPECT_EQ("Class pkg.C", e[2]->describe());
  EXPECT_EQ("m(double, boolean[], x.Y)", e[5]->describe());
  EXPECT_EQ("Method m(double, boolean[], x.Y)", e[6]->describe());
  EXPECT_EQ("\"pkg/C\"", e[8]->describe());
  EXPECT_EQ("Integer 42", e[10]->describe());
  EXPECT_EQ("", e[1]->describe());
}

// Test that the validation pass refuses a class name index outside the pool with status 33.
TEST(ClassInfo, ValidationOfClassNameIndex) {
  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scope(handler);
  Bytes b;
  // The Class in slot 2 names slot 3, the first index outside a pool of count 3.
  b.utf8("A").u1(7).u2(3);
  try {
    readClass(classFile(3, b, 1));
    FAIL();
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_SRB_ERROR, e.getStatus());
    // The exception has just the general text; the detail goes to the log, which the handler
    // collects.
    EXPECT_STREQ("SRB error.", e.what());
  }
  EXPECT_EQ(std::vector<std::wstring>{L"SRB file contains illegal name index)."}, handler.texts());
  Bytes ok;
  // This Class entry names itself, slot 2. The check made while reading concerns the range alone,
  // so the class is accepted.
  ok.utf8("A").u1(7).u2(2);
  EXPECT_NO_THROW(readClass(classFile(3, ok, 1)));
}

// Test that indices outside the pool or naming an empty slot fail as a malformed file.
TEST(ClassInfo, IndicesOutsideThePool) {
  // The callers differ in their messages, so only the status is compared, and what tells the cases
  // apart in a failure.
  auto expect33 = [](const std::function<void()>& f, const char* what) {
    try {
      f();
      ADD_FAILURE() << what;
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_SRB_ERROR, e.getStatus()) << what;
    }
  };
  Bytes b;
  // Slots 2 to 5 are a Class, a String, a NameAndType and a Methodref, each with one index that
  // leads nowhere. The file can still be read, because these indices are followed only when a text
  // is requested.
  b.utf8("A").u1(7).u2(0).u1(8).u2(40).u1(12).u2(1).u2(9).u1(10).u2(9).u2(4); // Class->slot 0, String->40
  auto ci = readClass(classFile(6, b, 1));
  expect33([&] { poolText(*ci, 2); }, "class names the empty slot 0");
  expect33([&] { poolText(*ci, 3); }, "string index out of range");
  expect33([&] { poolText(*ci, 4); }, "descriptor index out of range");
  expect33([&] { poolText(*ci, 5); }, "class index out of range");
  Bytes cycle;
  // Slot 2 names 3 and slot 3 names 2. Following them without a limit would never end, so the
  // lookup has to give up with the same status.
  cycle.utf8("A").u1(8).u2(3).u1(8).u2(2); // two strings naming each other
  auto cyclic = readClass(classFile(4, cycle, 1));
  expect33([&] { poolText(*cyclic, 2); }, "entries naming each other");
  Bytes a;
  a.utf8("A");
  Bytes members;
  members.u2(0).u2(0).u2(1).u2(7).u4(0); // one class attribute whose name index is 7
  expect33([&] { readClass(classFile(2, a, 1, members.data)); }, "attribute name index");
  Bytes super;
  // The bytes are written out by hand because classFile always sets the super index to 0. Here it
  // is 9 in a pool of count 2.
  super.u4(0xCAFEBABE).u2(0).u2(50).u2(2).utf8("A").u2(0).u2(1).u2(9);
  expect33([&] { readClass(super.data); }, "super index");
}

// The codes start with the return type and go on with the parameters, so there is one more code
// than count says.
struct DescriptorCase {
  const char* desc;
  int count;
  std::vector<int> codes;
};

// Test that method descriptors decode into the type codes of the rule language.
TEST(ClassInfo, DecodeMethodDescriptor) {
  // Arrays share a code with the matching array class: [Z and BoolArray give 6, [D and FloatArray
  // 7, [String and StringArray 8. Types without a code of their own, such as x/Y, B or [I, give 5.
  // A name that merely ends in java/lang/String counts as a string.
  const DescriptorCase cases[] = {
      {"(DLjava/lang/String;[Z)V", 3, {0, 2, 3, 6}},
      {"(I[D)Lcom/ostrell/gc/FloatArray;", 2, {7, 4, 7}},
      {"()V", 0, {0}},
      {"([I)Z", 1, {1, 5}},
      {"(Lmy/java/lang/String;)V", 1, {0, 3}},
      {"([Ljava/lang/String;[[VBCFJS)Lcom/ostrell/gc/BoolArray;", 7, {6, 8, 5, 5, 5, 5, 5, 5}},
      {"(Lcom/ostrell/gc/StringArray;Lx/Y;)[Lcom/ostrell/gc/FloatArray;", 2, {7, 8, 5}},
  };
  for (const auto& c : cases) {
    std::vector<int> codes;
    EXPECT_EQ(c.count, decodeMethodDescriptor(c.desc, &codes)) << c.desc;
    EXPECT_EQ(c.codes, codes) << c.desc;
    // A null pointer leaves out the codes but must not change the count.
    EXPECT_EQ(c.count, decodeMethodDescriptor(c.desc, nullptr));
  }
  // In order: an unknown letter, a class name without its semicolon, no return type, no closing
  // and no opening parenthesis, and an array without an element type. The message quotes the whole
  // descriptor, not the part that failed.
  for (const char* bad : {"(X)V", "(Ljava/lang/String", "(D)", "(D", "D)V", "([)V"}) {
    try {
      decodeMethodDescriptor(bad, nullptr);
      ADD_FAILURE() << bad;
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_SRB_ERROR, e.getStatus());
      EXPECT_EQ(std::string("SRB error. decodeType() failed, desc was ") + bad, e.what());
    }
  }
  int code = -1;
  // Decoding starts at index 2 and returns the index just after the type: "[[Z" covers 2 to 4, so
  // the result is 5, where 'y' stands. The second bracket does not change the code, which is 6 as
  // for [Z.
  EXPECT_EQ(5u, decodeType("xx[[Zy", 2, &code));
  EXPECT_EQ(6, code);
}

// Test that display class names lose array brackets in front and swap separators.
TEST(ClassInfo, DottedClassNames) {
  EXPECT_EQ("", toDottedClassName(""));
  EXPECT_EQ("com.ostrell.gc.FloatArray", toDottedClassName("com/ostrell/gc/FloatArray"));
  EXPECT_EQ("Main.lib", toDottedClassName("Main$lib"));
  // Each bracket in front becomes a pair behind the name. The element letter stays as it is,
  // unlike in describe(), which writes type names.
  EXPECT_EQ("I[][]", toDottedClassName("[[I"));
}

} // namespace
