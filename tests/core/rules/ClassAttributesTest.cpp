//===- tests/core/rules/ClassAttributesTest.cpp - Class-file attributes ---===//
#include "core/rules/ClassAttributes.h"

#include "ClassFileBytes.h"
#include "core/rules/ClassInfo.h"
#include "core/rules/OpcodeTable.h"

#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using testsrb::Bytes;
using testsrb::classFile;

namespace {

// Attribute names in pool slots 1-..., in this order.
const char* const kNames[] = {"code",
                              "SourceFile",
                              "StackMapTable",
                              "RuntimeVisibleParameterAnnotations",
                              "RuntimeVisibleAnnotations",
                              "Code",
                              "LocalVariableTable",
                              "x",
                              "Deprecated"};
// The values follow the order of kNames and start at 1 because pool slot 0 stays empty. POOL_COUNT
// comes out as 10, one more than the nine names, which is how a class file counts its pool. A new
// name must go into both lists at the same place.
enum Slot { CODE_LOWER = 1, SOURCE_FILE, STACK_MAP, PARAM_ANN, ANN, CODE, LVT, X, DEPRECATED, POOL_COUNT };

// A class whose own attribute table holds \p attrs (each: u2 name index, u4 length, body).
std::unique_ptr<ClassInfo> classWithAttributes(const std::vector<Bytes>& attrs) {
  Bytes pool;
  for (const char* n : kNames)
    pool.utf8(n);
  Bytes members;
  // The two zeros are the field and method counts, so the attribute table that follows belongs to
  // the class itself.
  members.u2(0).u2(0).u2(static_cast<uint32_t>(attrs.size()));
  for (const auto& a : attrs)
    members.add(a);
  // X serves as class index only because the reader wants an index inside the pool; the slot holds
  // a Utf8 entry, not a Class.
  std::istringstream in(classFile(POOL_COUNT, pool, X, members.data));
  return std::make_unique<ClassInfo>(in);
}

// The length is passed apart from the body so that a test can declare one that does not match the
// bytes that follow.
Bytes attribute(uint32_t nameIndex, uint32_t length, const Bytes& body) {
  Bytes b;
  b.u2(nameIndex).u4(length).add(body);
  return b;
}

// Test that names are compared exactly and unknown ones keep their raw bytes.
TEST(ClassAttributes, UnknownNamesKeepTheirBytes) {
  // Pool slot 1 spells "code" in lower case. A comparison that ignored case would take these three
  // bytes for a Code attribute and the cast below would give null.
  auto ci = classWithAttributes({attribute(CODE_LOWER, 3, Bytes().u1(1).u1(2).u1(3))});
  auto* u = dynamic_cast<const AttributeUnknown*>(ci->attributes.at(0).get());
  ASSERT_NE(nullptr, u);
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), u->info);
  EXPECT_EQ("code", u->name);
  EXPECT_EQ(CODE_LOWER, u->name_index);
  EXPECT_EQ(3, u->attribute_length);
}

// Test that SourceFile ignores its length field and stores 2.
TEST(ClassAttributes, SourceFileIgnoresItsLength) {
  // The first attribute declares 6 bytes but has 2, the second declares 9 and has none. Skipping
  // by the declared 6 would eat into the header of the second, so finding a Deprecated attribute
  // at index 1 shows that just the two index bytes were consumed.
  auto ci = classWithAttributes({attribute(SOURCE_FILE, 6, Bytes().u2(X)), attribute(DEPRECATED, 9, Bytes())});
  auto* s = dynamic_cast<const AttributeSourceFile*>(ci->attributes.at(0).get());
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(2, s->attribute_length);
  EXPECT_EQ(X, s->source_file_index);
  auto* d = dynamic_cast<const AttributeDeprecated*>(ci->attributes.at(1).get());
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(0, d->attribute_length);
  EXPECT_EQ(1, d->position);
}

// Test that every stack-map entry is a full frame and verification types give their bytes back.
TEST(ClassAttributes, StackMapEntriesAreFullFrames) {
  // In the standard format frame type 0 has no payload at all. Here the entry still carries an
  // offset, a list of locals and a list of stack types, and a reader that acted on the type would
  // lose its place at the offset.
  Bytes body;
  body.u2(1);                              // one entry
  body.u1(0).u2(7);                        // frame type 0 (ignored), offset 7
  body.u2(3).u1(5).u1(7).u2(0x0102).u1(0); // locals: null, object #258, bogus
  body.u2(1).u1(8).u2(0x0304);             // stack: new object at 772
  // The body is 17 bytes long, so the declared 99 cannot guide the reading; the counts inside the
  // body do.
  auto ci = classWithAttributes({attribute(STACK_MAP, 99, body)});
  auto* sm = dynamic_cast<const AttributeStackMap*>(ci->attributes.at(0).get());
  ASSERT_NE(nullptr, sm);
  ASSERT_EQ(1u, sm->entries.size());
  const StackMapEntry& e = *sm->entries[0];
  EXPECT_EQ(7, e.offset);
  ASSERT_EQ(3u, e.locals.size());
  EXPECT_EQ(std::vector<uint8_t>{5}, e.locals[0]->toBytes());
  // The operand 258 is 0x0102, given back high byte first after the tag 7.
  EXPECT_EQ((std::vector<uint8_t>{7, 1, 2}), e.locals[1]->toBytes());
  EXPECT_EQ(std::vector<uint8_t>{0}, e.locals[2]->toBytes());
  ASSERT_EQ(1u, e.stack.size());
  EXPECT_EQ((std::vector<uint8_t>{8, 3, 4}), e.stack[0]->toBytes());
  // The declared length is kept here, unlike SourceFile, where 2 replaces it.
  EXPECT_EQ(99, sm->attribute_length);
}

// Test that unknown verification tags fail with the tag as a signed byte.
TEST(ClassAttributes, UnknownVerificationTypes) {
  // Tag 9 is one past the highest tag used above. The other two have the top bit set and show the
  // sign: 0xFF prints as -1 and 0x80 as -128.
  for (auto [tag, text] : {std::pair<int, const char*>{9, "Reading SRB failed: readTy() : Unknown type: 9"},
                           {0xFF, "Reading SRB failed: readTy() : Unknown type: -1"},
                           {0x80, "Reading SRB failed: readTy() : Unknown type: -128"}}) {
    Bytes body;
    // One entry of frame type 255 at offset 0 with a single local, whose tag is the one under
    // test. The last two bytes would be the stack count, which is not reached once the tag throws.
    body.u2(1).u1(255).u2(0).u2(1).u1(tag).u2(0);
    try {
      classWithAttributes({attribute(STACK_MAP, 0, body)});
      ADD_FAILURE() << tag;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(text, e.what());
    }
  }
}

// Each pair must bring its own name index, tag and payload; only the type index and the pair count
// are written here.
Bytes annotation(uint32_t typeIndex, const std::vector<Bytes>& pairs) {
  Bytes b;
  b.u2(typeIndex).u2(static_cast<uint32_t>(pairs.size()));
  for (const auto& p : pairs)
    b.add(p);
  return b;
}

// Test that parameter annotations hold a u2 count and one annotation per parameter.
TEST(ClassAttributes, ParameterAnnotations) {
  Bytes body;
  // The standard format has a one-byte count at this place. The body starts with the bytes 0 and
  // 2, so a one-byte read would find no parameters instead of two.
  body.u2(2).add(annotation(X, {})).add(annotation(X, {Bytes().u2(X).u1('s').u2(X)}));
  auto ci = classWithAttributes({attribute(PARAM_ANN, 0, body)});
  auto* pa = dynamic_cast<const AttributeRuntimeVisibleParameterAnnotations*>(ci->attributes.at(0).get());
  ASSERT_NE(nullptr, pa);
  EXPECT_EQ(2, pa->num_parametes);
  ASSERT_EQ(2u, pa->parameter_annotations.size());
  EXPECT_EQ(1u, pa->parameter_annotations[1]->num_element_value_pairs);
  EXPECT_EQ(0, pa->attribute_length);
}

// Test that element values read their tag's payload, arrays without names, and unknown tags nothing.
TEST(ClassAttributes, ElementValues) {
  // An array of one array of one int. Elements inside an array start with their tag and have no
  // name index, so a reader expecting a name would take the inner '[' for part of an index.
  Bytes nestedArray;
  nestedArray.u1('[').u2(1).u1('[').u2(1).u1('I').u2(X);
  Bytes body;
  // The pair tagged '?' ends right after its tag. The 'D' pair behind it proves that nothing more
  // was consumed: its name index 5 and value index 6 come out right only if reading resumed at the
  // next byte.
  body.u2(1).add(annotation(X, {
                                   Bytes().u2(X).u1('[').u2(0),
                                   Bytes().u2(X).u1('e').u2(1).u2(2),
                                   Bytes().u2(X).u1('c').u2(3),
                                   Bytes().u2(X).u1('@').add(annotation(4, {})),
                                   Bytes().u2(X).add(nestedArray),
                                   Bytes().u2(X).u1('?'),
                                   Bytes().u2(5).u1('D').u2(6),
                               }));
  auto ci = classWithAttributes({attribute(ANN, 1234, body)});
  auto* ra = dynamic_cast<const AttributeRuntimeVisibleAnnotations*>(ci->attributes.at(0).get());
  ASSERT_NE(nullptr, ra);
  // The declared 1234 is dropped in favour of 0, as for Deprecated.
  EXPECT_EQ(0, ra->attribute_length);
  ASSERT_EQ(1u, ra->annotations.size());
  const auto& pairs = ra->annotations[0]->element_value_pairs;
  ASSERT_EQ(7u, pairs.size());
  EXPECT_EQ('[', pairs[0]->tag);
  EXPECT_TRUE(pairs[0]->values.empty());
  EXPECT_EQ(0u, pairs[0]->num_values);
  EXPECT_EQ(1, pairs[1]->type_name_index);
  EXPECT_EQ(2, pairs[1]->const_name_index);
  EXPECT_EQ(3, pairs[2]->class_info_index);
  ASSERT_NE(nullptr, pairs[3]->annotation_value);
  EXPECT_EQ(4, pairs[3]->annotation_value->type_index);
  const ElementValue& inner = *pairs[4]->values.at(0)->values.at(0);
  EXPECT_FALSE(inner.hasName);
  EXPECT_EQ('I', inner.tag);
  EXPECT_EQ(X, inner.const_value_index);
  EXPECT_EQ('?', pairs[5]->tag);
  // With no payload read, the index keeps the value 0.
  EXPECT_EQ(0, pairs[5]->const_value_index);
  EXPECT_TRUE(pairs[6]->hasName);
  EXPECT_EQ(5, pairs[6]->element_name_index);
  EXPECT_EQ(6, pairs[6]->const_value_index);
}

// Test that a Code attribute reads its table and remembers the last local-variable table.
TEST(ClassAttributes, CodeRemembersTheLastLocalVariableTable) {
  // A table of one variable: start 0, length 5, name and descriptor X, then the slot. The count
  // and the five fields take 2 + 10 = 12 bytes, the length declared.
  auto lvt = [](uint32_t slot) {
    Bytes b;
    b.u2(1).u2(0).u2(5).u2(X).u2(X).u2(slot);
    return attribute(LVT, 12, b);
  };
  Bytes body;
  // Stack 3, locals 4, two code bytes, then one exception entry covering 1 to 2 with handler 3 and
  // catch type 0. The code length takes four bytes while the counts around it take two.
  body.u2(3).u2(4).u4(2).u1(0xB1).u1(0x00).u2(1).u2(1).u2(2).u2(3).u2(0);
  body.u2(2).add(lvt(7)).add(lvt(9));
  Bytes empty;
  empty.u2(0).u2(0).u4(0).u2(0).u2(0);
  // The first attribute declares length 0 although it has a body. The second can be found only if
  // the reader moves on by the fields it read and not by that length.
  auto ci = classWithAttributes({attribute(CODE, 0, body), attribute(CODE, 12, empty)});
  auto* code = dynamic_cast<const AttributeCode*>(ci->attributes.at(0).get());
  ASSERT_NE(nullptr, code);
  EXPECT_EQ(3, code->max_stack);
  EXPECT_EQ(4, code->max_locals);
  EXPECT_EQ((std::vector<uint8_t>{0xB1, 0x00}), code->code);
  ASSERT_EQ(1u, code->exception_table.size());
  EXPECT_EQ(3, code->exception_table[0]->handler_pc);
  ASSERT_EQ(2u, code->attributes.size());
  // Pointer equality shows that the remembered table is the one held in the attribute list, not a
  // copy, so it lives no longer than the list.
  EXPECT_EQ(code->attributes[1].get(), code->localVariableTable);
  // A later table replaces the earlier one instead of being merged with it: slot 7 stood in the
  // first table and can no longer be found.
  EXPECT_EQ(nullptr, code->findLocalVariable(7));
  ASSERT_NE(nullptr, code->findLocalVariable(9));
  EXPECT_EQ(nullptr, code->stackMap);
  auto* emptyCode = dynamic_cast<const AttributeCode*>(ci->attributes.at(1).get());
  ASSERT_NE(nullptr, emptyCode);
  EXPECT_TRUE(emptyCode->code.empty());
  EXPECT_EQ(12, emptyCode->attribute_length);
}

// Test that the opcode table holds the listing's mnemonics and operand kinds.
TEST(ClassAttributes, OpcodeTable) {
  const auto& t = opcodeTable();
  // The texts are compared letter for letter, and 203 and 253 are the two ends of the reserved
  // range.
  const std::pair<int, const char*> names[] = {{0, "nop"},          {186, "xxxunusedxxx"}, {189, "anewarray class"},
                                               {201, "jsr_w"},      {202, "breakpoint"},   {203, "rserved203"},
                                               {253, "rserved253"}, {254, "impdep1"},      {255, "impdep2"}};
  for (const auto& [op, name] : names)
    EXPECT_EQ(name, t[op].mnemonic) << op;
  // Several opcodes may share a format, as 21 and 169 share 3, and 26 and 59 share 18, so
  // renumbering one format touches more than one pair.
  const std::pair<int, int> formats[] = {{0, 1},    {18, 4},   {19, 2},  {21, 3},  {26, 18},  {45, 21},  {59, 18},
                                         {78, 21},  {132, 12}, {153, 8}, {169, 3}, {170, 15}, {171, 16}, {185, 11},
                                         {188, 10}, {196, 17}, {197, 5}, {200, 9}, {16, 14},  {17, 7},   {177, 1}};
  for (const auto& [op, format] : formats)
    EXPECT_EQ(format, t[op].format) << op;
}

// Test that a Code attribute lists its instructions with offsets, operands and local names.
TEST(ClassAttributes, CodeListing) {
  // The pointer found below leads into the methods that ci owns, so ci has to stay alive until the
  // listing is printed.
  std::istringstream in(testsrb::readFile(testsrb::fixturePath("Simple.srb")));
  ClassInfo ci(in);
  const AttributeCode* small = nullptr;
  for (const auto& m : ci.methods)
    if (ci.constant_pool->entries[m->name_index]->getString() == "Default$Small")
      for (const auto& a : m->attributes)
        if (auto* c = dynamic_cast<const AttributeCode*>(a.get()))
          small = c;
  ASSERT_NE(nullptr, small);
  std::ostringstream os;
  small->print(os);
  const std::string text = os.str();
  // Fragments are searched rather than the whole text, and "invokestatic #" stops before the pool
  // index, which is not checked. The offsets fit together: the call at 12 takes three bytes, so
  // the return stands at 15, the last of the 16 code bytes.
  for (const char* line : {"name=Code; attribute_length=", "; max_stack=9; max_locals=3; code_length=16",
                           "\n      3 dload_1 1 (D w)\n", "\n     12 invokestatic #",
                           " <Method s(com.ostrell.gc.Scale, double, com.ostrell.gc.Scale, double, "
                           "com.ostrell.gc.Scale, double)>\n",
                           "\n     15 return\n"})
    EXPECT_NE(std::string::npos, text.find(line)) << line << "\n" << text;
}

// Test that declared lengths beyond the file fail as a malformed file.
TEST(ClassAttributes, LengthsBeyondTheFileFail) {
  // Stack 1, locals 1, then a huge code length with a single byte behind it.
  Bytes code;
  code.u2(1).u2(1).u4(0x7FFFFFF0).u1(0);
  // The two inputs reach the length by different ways: as the length of an unknown attribute, and
  // as the code length inside a Code attribute whose own length is small.
  for (const Bytes& a : {attribute(X, 0x7FFFFFF0, Bytes().u1(1)), attribute(CODE, 10, code)}) {
    try {
      classWithAttributes({a});
      ADD_FAILURE();
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_SRB_ERROR, e.getStatus());
      EXPECT_STREQ("SRB error. Reading SRB failed: unexpected end of file", e.what());
    }
  }
  // This length no longer fits a signed 32-bit integer and is refused with another exception type,
  // so a caller that catches only StatusException would not see it.
  EXPECT_THROW(classWithAttributes({attribute(X, 0x80000000u, Bytes())}), std::length_error);
}

// Test that deeply nested annotation values fail instead of exhausting the stack.
TEST(ClassAttributes, DeepNestingFails) {
  // One annotation with one pair, whose value is an array holding an array and so on, 100000
  // levels deep at three bytes a level.
  Bytes body;
  body.u2(1).u2(X).u2(1).u2(X);
  for (int i = 0; i < 100000; ++i)
    body.u1('[').u2(1);
  // A proper boolean value closes the nesting, so the input is complete and the exception must
  // come from the depth, not from running out of bytes.
  body.u1('Z').u2(X);
  EXPECT_THROW(classWithAttributes({attribute(ANN, 0, body)}), vrdx::StatusException);
}

// Test that every truncation and thousands of byte flips of a fixture give exceptions only.
TEST(ClassAttributes, TruncationsAndFlipsOnlyThrow) {
  const std::string file = testsrb::readFile(testsrb::fixturePath("SimpleFullFrames.srb"));
  // readFile gives an empty string for a file it cannot open, and the loop over the prefixes would
  // then pass without checking anything.
  ASSERT_GT(file.size(), 100u);
  testsrb::StdErrCapture quiet;
  // True means that the bytes were read and printed. Exceptions derived from std::exception give
  // false; anything else leaves the lambda and fails the test.
  auto tryRead = [](const std::string& bytes) {
    try {
      std::istringstream in(bytes);
      ClassInfo ci(in);
      std::ostringstream dump;
      // Printing is part of the trial because it interprets the code bytes and their operands,
      // which may be damaged although the file could be read.
      for (const auto& m : ci.methods)
        for (const auto& a : m->attributes)
          a->print(dump);
      for (const auto& e : ci.constant_pool->entries)
        if (e) {
          // Entry texts are resolved on request and may fail one by one. The inner catch lets the
          // remaining entries be tried and keeps such a failure from counting as an unreadable
          // file.
          try {
            (void)e->getString();
          } catch (const std::exception&) {
          }
        }
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  for (size_t n = 0; n < file.size(); ++n)
    EXPECT_FALSE(tryRead(file.substr(0, n))) << n;
  // The whole file must be readable, or the failures of its prefixes would say nothing about
  // truncation.
  EXPECT_TRUE(tryRead(file));
  // A fixed seed repeats the same damage on every run with the same library, so a failure can be
  // reproduced.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<size_t> pos(0, file.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 4000; ++i) {
    std::string m = file;
    // One to three bytes are overwritten, by round: i = 5 gives 1 + 2 = 3 writes.
    for (int k = 0; k < 1 + i % 3; ++k)
      m[pos(rng)] = static_cast<char>(byte(rng));
    // The result is ignored on purpose, since a changed byte may well leave a readable file.
    tryRead(m);
  }
}

} // namespace
