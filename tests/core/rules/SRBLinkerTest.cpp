//===- tests/core/rules/SRBLinkerTest.cpp - Linking compiled rule files ---===//
#include "SRBFixtures.h"
#include "core/rules/ClassInfo.h"
#include "core/rules/SRB.h"

#include "util/RuntimeErrorST.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using testsrb::fixtureBytes;
using testsrb::linkBytes;
using testsrb::replaceUtf8;

namespace {

// Cuts each wide character down to one char, so it suits only ASCII names such as those in the
// recorded listings.
std::string narrow(const std::wstring& w) {
  return std::string(w.begin(), w.end());
}

// A bad index throws from at(), and an entry of another kind throws from the reference cast, so a
// wrong lookup ends the test instead of yielding a false text.
const std::string& utf8At(const ClassInfo& ci, int index) {
  return dynamic_cast<const CPEUtf8&>(*ci.constant_pool->entries.at(static_cast<size_t>(index))).value;
}

// Name followed by descriptor of the method reference at pool index i.
std::string refKey(const ClassInfo& ci, size_t i, std::string* descriptor = nullptr) {
  // A reference holds no text itself: it points to a name-and-type entry, which in turn points to
  // two Utf8 constants. The results look like "_$getHandle(DD)D", name and descriptor without a
  // separator. A caller that needs the descriptor alone passes a string for it.
  const auto& ref = dynamic_cast<const CPERef&>(*ci.constant_pool->entries.at(i));
  const auto& nat =
      dynamic_cast<const CPENameAndType&>(*ci.constant_pool->entries.at(static_cast<size_t>(ref.nameAndTypeIndex)));
  if (descriptor != nullptr)
    *descriptor = utf8At(ci, nat.descriptor_index);
  return utf8At(ci, nat.name_index) + utf8At(ci, nat.descriptor_index);
}

// Also removes a carriage return, so recorded files with Windows line ends compare equal.
std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
    s.pop_back();
  return s;
}

// Only fills up. A text longer than the width is kept whole, so long names shift the columns but
// lose nothing.
std::string padded(std::string s, size_t width) {
  if (s.size() < width)
    s.resize(width, ' ');
  return s;
}

// The linked entries in the format of srbtool's "linked constant-pool entries".
std::vector<std::string> listing(const SRB& model, const ClassInfo& ci) {
  // Entries of the model stand at the index they have in the class file's constant pool. That is
  // why the same i can look up the text in ci, and why slots that were not linked are null and
  // skipped.
  std::vector<std::string> lines;
  for (size_t i = 0; i < model.mCPEntries.size(); ++i) {
    const auto& e = model.mCPEntries[i];
    if (!e)
      continue;
    std::string kind, text;
    switch (e->mKind) {
    case SRB::CPEntry::METHOD: {
      const auto& ref = e->methodRef();
      kind = "METHOD";
      // A method of the rule file itself is listed by its key alone. Any other method gets its
      // owner's name and a dot in front.
      text = model.mMethodIndex.count(ref.mKey) ? narrow(ref.mKey) : narrow(ref.mOwner->mName) + "." + narrow(ref.mKey);
      break;
    }
    case SRB::CPEntry::FIELD:
      kind = "FIELD";
      text = narrow(e->fieldRef().mOwner->mName) + "." + narrow(e->fieldRef().mName);
      break;
    case SRB::CPEntry::BUILTIN:
      // A linked builtin is listed by its number from the model, while the readable text comes
      // from the class file.
      kind = "BUILTIN " + std::to_string(e->intValue());
      text = refKey(ci, i);
      break;
    case SRB::CPEntry::CREATE_SHAPE:
      kind = "CREATE_SHAPE";
      text = refKey(ci, i);
      break;
    case SRB::CPEntry::CREATE_SHAPE_SPECIAL:
      kind = "CREATE_SHAPE_SPECIAL";
      text = refKey(ci, i);
      break;
    case SRB::CPEntry::ENUM_VALUE_OF:
      kind = "ENUM_VALUE_OF";
      // Only the descriptor is wanted here, so the returned name is dropped.
      refKey(ci, i, &text);
      break;
    case SRB::CPEntry::ENUM_CONSTANT:
      kind = "ENUM_CONSTANT " + narrow(e->enumValue()->mName) + "=" + std::to_string(e->enumValue()->mValue);
      break;
    // Kinds such as DOUBLE are not part of the recorded listing. The continue belongs to the loop,
    // not to the switch, so no line is added for them.
    default: continue;
    }
    // The index is filled up to four characters and the kind to 34. Enum constants have no text
    // after the kind, which would leave trailing blanks, so the line is trimmed just like the
    // recorded one.
    lines.push_back(rtrim("    #" + padded(std::to_string(i), 4) + " " + padded(kind, 34) + " " + text));
  }
  return lines;
}

// The "linked constant-pool entries" recorded by srbtool when the fixture was built.
std::vector<std::string> recordedListing(const std::string& name) {
  // Reads from the heading to the first line that is not an entry, and ignores the rest of the
  // file. A file that cannot be opened gives an empty list, which is why the caller checks that
  // the list is not empty.
  std::ifstream in(testsrb::fixturePath(name + ".check.txt"));
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "  linked constant-pool entries:") {
      inside = true;
    } else if (inside && line.rfind("    #", 0) == 0) {
      lines.push_back(rtrim(line));
    } else if (inside) {
      break;
    }
  }
  return lines;
}

// Pool index of the method reference with this name and descriptor, or -1.
int methodRefIndex(const ClassInfo& ci, const std::string& key) {
  // The cast answers null for entries of another kind, and the && then keeps refKey from being
  // called on them, where its reference cast would throw. Index 0 holds no constant in a class
  // file, so callers can test for a result above 0.
  for (size_t i = 0; i < ci.constant_pool->entries.size(); ++i)
    if (dynamic_cast<const CPEMethodRef*>(ci.constant_pool->entries[i].get()) && refKey(ci, i) == key)
      return static_cast<int>(i);
  return -1;
}

// Compares the name as the class file spells it, with slashes, as in "java/lang/StringBuilder".
int classIndex(const ClassInfo& ci, const std::string& name) {
  for (size_t i = 0; i < ci.constant_pool->entries.size(); ++i)
    if (const auto* c = dynamic_cast<const CPEClass*>(ci.constant_pool->entries[i].get()))
      if (utf8At(ci, c->name_index) == name)
        return static_cast<int>(i);
  return -1;
}

std::unique_ptr<ClassInfo> classOf(const std::string& bytes) {
  std::istringstream in(bytes);
  return std::make_unique<ClassInfo>(in);
}

// Catches only the exception type E. Any other type leaves the function and fails the test, so a
// case checks the type along with the message. If linking succeeds, the returned text matches no
// expected message.
template <typename E> std::string linkError(const std::string& bytes) {
  try {
    linkBytes(bytes);
  } catch (const E& e) {
    return e.what();
  }
  return "(not thrown)";
}

} // namespace

// Test that the linked entries of every fixture equal srbtool's independent classification.
TEST(SRBLinker, EntriesMatchRecordedListing) {
  for (const char* name : {"Simple", "SimpleFullFrames", "OldStyle", "NoAnnotations", "Sorting", "Escape", "Hidden",
                           "HiddenLib", "IntAttr", "Linking", "Main", "Main$lib", "Lib", "CycA", "CycB"}) {
    SCOPED_TRACE(name);
    const std::string bytes = fixtureBytes(name);
    // Links into a local model and not through linkBytes, which would lose the model when link
    // throws. For IntAttr the entries linked before the exception are still compared below.
    SRB model;
    std::istringstream in(bytes);
    try {
      model.link(in, nullptr);
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ("Attribute Default$n has unknown type 4", e.what()); // IntAttr: entries are linked before
    }
    const auto ci = classOf(bytes);
    const std::vector<std::string> expected = recordedListing(name);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(expected, listing(model, *ci));

    ASSERT_FALSE(model.mCPEntries.empty());
    EXPECT_NE(nullptr, model.mCPEntries.back()); // size = highest linked index + 1
    for (size_t i = 0; i < ci->constant_pool->entries.size(); ++i)
      if (dynamic_cast<const CPEDouble*>(ci->constant_pool->entries[i].get())) {
        // A double takes two slots of the constant pool, and the second holds nothing. In the
        // model that slot must be null, or lie past the end when the double is the last linked
        // entry.
        ASSERT_LT(i, model.mCPEntries.size());
        EXPECT_EQ(SRB::CPEntry::DOUBLE, model.mCPEntries[i]->mKind);
        EXPECT_TRUE(i + 1 >= model.mCPEntries.size() || model.mCPEntries[i + 1] == nullptr) << i;
      }
    ASSERT_NE(nullptr, model.mRuleFileInfo);
  }
}

// Test that method records carry argument counts and local kinds from the LocalVariableTable.
TEST(SRBLinker, MethodRecords) {
  const auto model = linkBytes(fixtureBytes("Simple"));
  struct Case {
    const wchar_t* key;
    int arguments;
    int slots;
    std::vector<int32_t> kinds;
  };
  // The kinds are 0 for int, 1 for double and 2 for object, with the receiver counted as the first
  // argument. Small(D)V thus has 2 arguments, an object and a double, in 1 + 2 = 3 slots. Lot()V
  // has the same kinds and slots but only 1 argument, because its double is a plain local.
  for (const Case& c : {Case{L"Default$Lot()V", 1, 3, {2, 1}}, Case{L"Default$Small(D)V", 2, 3, {2, 1}}}) {
    const SRB::Method* m = model->findMethod(c.key);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(c.arguments, m->mArgumentCount);
    EXPECT_EQ(c.slots, m->mLocalSlotCount);
    EXPECT_EQ(c.kinds, m->mLocalKinds);
    EXPECT_TRUE(m->mCallLayout.mReady);
    EXPECT_EQ(static_cast<std::size_t>(c.arguments), m->mCallLayout.mArgumentCount);
    // -1 marks a local that is not an array. There is one element for each local.
    EXPECT_EQ(std::vector<int32_t>(c.kinds.size(), -1), m->mArrayElementKinds);
    EXPECT_EQ(m->mIndex, m->mClassFileIndex);
    EXPECT_EQ(L"Default", m->mBaseName);
    EXPECT_FALSE(m->mIsStatic);
    EXPECT_FALSE(m->mCode.empty());
  }
  const auto linking = linkBytes(fixtureBytes("Linking"));
  const SRB::Method* locals = linking->findMethod(L"Default$Locals(Lcom/ostrell/gc/BoolArray;Z)V");
  ASSERT_NE(nullptr, locals);
  // The locals are the receiver, the BoolArray, the boolean, kept as an int, and one more array
  // that is not an argument. Both arrays have element kind 0.
  EXPECT_EQ((std::vector<int32_t>{2, 2, 0, 2}), locals->mLocalKinds);
  EXPECT_EQ((std::vector<int32_t>{-1, 0, -1, 0}), locals->mArrayElementKinds);
  EXPECT_EQ(3, locals->mArgumentCount);
  // Linking lays the calls out: one object local beyond the arguments.
  EXPECT_EQ(1u, locals->mCallLayout.mDefaultObjects);
  EXPECT_EQ(3u, locals->mCallLayout.mLocalObjects);
  EXPECT_EQ(1u, locals->mCallLayout.mLocalInts);
  EXPECT_EQ(7, linking->mFields[linking->mFieldIndex.at(L"node")]->mKind);
  EXPECT_TRUE(linking->mFields[linking->mFieldIndex.at(L"node")]->mIsStatic);

  // Without a LocalVariableTable nothing is counted; code reading a local
  // cannot be proved and stays on the checked loop.
  const auto bare = linkBytes(replaceUtf8(fixtureBytes("Simple"), "LocalVariableTable", "LocalVariableTablX"));
  const SRB::Method* lot = bare->findMethod(L"Default$Lot()V");
  ASSERT_NE(nullptr, lot);
  // Not even the receiver is counted, so the count is 0 here and not 1 as for the unchanged file.
  EXPECT_EQ(0, lot->mArgumentCount);
  EXPECT_EQ(0, lot->mLocalSlotCount);
  EXPECT_TRUE(lot->mLocalKinds.empty());
  EXPECT_TRUE(lot->mArrayElementKinds.empty());
}

// Test that handle call sites, enum value-of names and the dynamic import flag are collected.
TEST(SRBLinker, CollectedReferences) {
  const std::string bytes = fixtureBytes("Linking");
  const auto model = linkBytes(bytes);
  const auto ci = classOf(bytes);
  const int dd = methodRefIndex(*ci, "_$getHandle(DD)D");
  const int sss = methodRefIndex(*ci, "_$getHandle(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)D");
  ASSERT_GT(dd, 0);
  ASSERT_GT(sss, 0);
  // The overload with one string is present in the file, so its absence from the list of call
  // sites below shows that it is left out on purpose. The sites that are listed stand in ascending
  // order of their pool index.
  EXPECT_GT(methodRefIndex(*ci, "_$getHandle(Ljava/lang/String;)D"), 0);
  EXPECT_EQ((std::vector<int32_t>{std::min(dd, sss), std::max(dd, sss)}), model->mHandleCallSites);
  EXPECT_EQ((std::vector<std::wstring>{L"Comp", L"Setback"}), model->mEnumTypeNames);
  // The value-of entries are numbered from 0 in pool order, one number for each name in
  // mEnumTypeNames.
  int valueOfs = 0;
  for (const auto& e : model->mCPEntries)
    if (e && e->mKind == SRB::CPEntry::ENUM_VALUE_OF) {
      EXPECT_EQ(valueOfs++, e->intValue());
    }
  EXPECT_EQ(2, valueOfs);
  // Every reference counts, also one that names an enumeration already seen.
  const auto twice = linkBytes(
      replaceUtf8(bytes, "(Ljava/lang/String;)Lcom/ostrell/gc/Setback;", "(Ljava/lang/String;)Lcom/ostrell/gc/Comp;"));
  EXPECT_EQ((std::vector<std::wstring>{L"Comp", L"Comp"}), twice->mEnumTypeNames);
  EXPECT_TRUE(model->mUsesDynamicImportCounts);
  EXPECT_FALSE(linkBytes(fixtureBytes("Simple"))->mUsesDynamicImportCounts);
  const auto world = linkBytes(fixtureBytes("Simple"));
  bool found = false;
  // Every index is asked for, including those of other kinds: getEnumConstant answers null for
  // them, and found keeps a hit once it is made.
  for (size_t i = 0; i < world->mCPEntries.size(); ++i)
    if (const auto e = world->getEnumConstant(static_cast<int32_t>(i))) {
      found = found || (e->mName == L"AreaSelector.world$up" && e->mValue == 28);
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(nullptr, world->getEnumConstant(0));
  EXPECT_EQ(L"Simple", world->getClassName());
}

// Test that both spellings of the builtins class name the builtins.
TEST(SRBLinker, BuiltinsClassNames) {
  // The new name is shorter, so the helper also rewrites the stored length. Pool indexes do not
  // move, and the listing does not show the owner of a builtin, so the recording of the unchanged
  // file still applies.
  const std::string bytes = replaceUtf8(fixtureBytes("Simple"), "com/ostrell/gc/Builtins", "com/ostrell/Builtins");
  const auto model = linkBytes(bytes);
  EXPECT_EQ(recordedListing("Simple"), listing(*model, *classOf(bytes)));
}

// Test that class entries D and Z stay unlinked only in a file of compiler 1.12.
TEST(SRBLinker, DescriptorLetterClasses) {
  for (const char* name : {"Old112", "New210"}) {
    const std::string bytes = fixtureBytes(std::string("unchecked/") + name);
    // The classes are compared as references (if_acmpne), which the
    // interpreter cannot run: the file links with that method unproved.
    const auto model = linkBytes(bytes);
    bool anyUnproved = false;
    for (const auto& method : model->mMethods)
      anyUnproved = anyUnproved || !method->mVerified;
    EXPECT_TRUE(anyUnproved);
    const auto ci = classOf(bytes);
    for (const char* letter : {"D", "Z"}) {
      // The index depends on the fixture, so it is looked up in the class file. The assertion
      // keeps -1 from being used as an index below.
      const int index = classIndex(*ci, letter);
      ASSERT_GT(index, 0);
      const auto& entry = model->mCPEntries[static_cast<size_t>(index)];
      if (std::string(name) == "Old112") {
        EXPECT_EQ(nullptr, entry) << letter;
      } else {
        ASSERT_NE(nullptr, entry) << letter;
        // In the newer file the letters are ordinary class names, so each gets a reference of the
        // kind RULE_CLASS with the letter as its name.
        EXPECT_EQ(SRB::ClassRef::RULE_CLASS, entry->classRef().mKind);
        EXPECT_EQ(std::wstring(1, static_cast<wchar_t>(letter[0])), entry->classRef().mName);
      }
    }
  }
}

// Test that every kind of unlinkable reference is rejected with its message.
TEST(SRBLinker, Rejections) {
  const std::string linking = fixtureBytes("Linking");
  // Taken from the unchanged file. It still holds for the edited one, because replacing a text
  // does not move any entry of the pool.
  const int compIndex = classIndex(*classOf(linking), "com/ostrell/gc/Comp");
  struct Case {
    std::string bytes;
    std::string message;
  };
  // Each edit swaps one complete Utf8 constant, so a longer descriptor that merely contains the
  // text stays as it was. The messages quote the replaced text, which ties each failure to its
  // edit. The lone "[" has no element type behind it and must be rejected like "[J", without
  // reading past its end.
  const Case cases[] = {
      {fixtureBytes("unchecked/StringPlus"), "Non-recognized class reference 'java/lang/StringBuilder'."},
      {replaceUtf8(linking, "_$push", "nope"), "Non-recognized builtin method 'nope()V'."},
      {replaceUtf8(linking, "valueOf", "foo"), "Non-recognized method 'foo(Ljava/lang/String;)Lcom/ostrell/gc/Comp;' "
                                               "(classIndex " +
                                                   std::to_string(compIndex) + ")."},
      {replaceUtf8(linking, "front", "nowhere"), "Enum 'Comp' does not have value 'nowhere' in map!"},
      {replaceUtf8(linking, "Lcom/ostrell/gc/SplitNode;", "I"), "Non-recognized field descriptor 'I'."},
      {replaceUtf8(linking, "Lcom/ostrell/gc/BoolArray;", "J"), "Datatype 'J' not supported."},
      {replaceUtf8(linking, "Lcom/ostrell/gc/BoolArray;", "[J"), "Unexpected array type '[J' - not supported."},
      {replaceUtf8(linking, "Lcom/ostrell/gc/BoolArray;", "["), "Unexpected array type '[' - not supported."},
      {fixtureBytes("IntAttr"), "Attribute Default$n has unknown type 4"},
      {fixtureBytes("unchecked/NoCode"), "Method 'Default$Nothing()V' has no Code attribute."},
      {fixtureBytes("unchecked/OwnerD"), "Reference 'value' names class 'D', which cannot own it."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.message, linkError<std::invalid_argument>(c.bytes));
  // An unknown enumeration is reported with another exception type than an unknown value of a
  // known one, which is the std::invalid_argument in the table above. Code that catches only one
  // of them misses the other.
  EXPECT_EQ("No enum 'Nope' found in map!",
            linkError<util::RuntimeErrorST>(replaceUtf8(linking, "com/ostrell/gc/Comp", "com/ostrell/gc/Nope")));
}

// Test that a failed link keeps the description and what was linked before the failure.
TEST(SRBLinker, FailureKeepsPartialModel) {
  SRB model;
  std::istringstream in(fixtureBytes("IntAttr"));
  EXPECT_THROW(model.link(in, nullptr), std::invalid_argument);
  ASSERT_NE(nullptr, model.mRuleFileInfo);
  // All four attributes are described, also the one with the unknown type: the description is
  // complete before the attribute types are checked.
  EXPECT_EQ(4u, model.mRuleFileInfo->getNumAttributes());
  EXPECT_FALSE(model.mMethods.empty());

  SRB truncated;
  // Forty bytes end long before any method, so reading itself fails. The description must exist
  // even then, only empty, so that it can be read after a failed link without a null check.
  std::istringstream cut(fixtureBytes("Simple").substr(0, 40));
  EXPECT_ANY_THROW(truncated.link(cut, nullptr));
  ASSERT_NE(nullptr, truncated.mRuleFileInfo);
  EXPECT_EQ(0u, truncated.mRuleFileInfo->getNumAttributes());
}

// Test that an import must carry the main file's compiler version.
TEST(SRBLinker, ImportVersionMustMatch) {
  // Passing a version makes link treat the file as an import. The other tests pass null, and no
  // main version is compared.
  const util::Version main{2, 10};
  EXPECT_NO_THROW(linkBytes(fixtureBytes("Lib"), &main));
  // Lib was compiled with 2.10. A main file of 2.9 differs only in the minor number and is in fact
  // older, yet the import is still refused.
  const util::Version other{2, 9};
  try {
    linkBytes(fixtureBytes("Lib"), &other);
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("Unsupported SRLC version 2.10: incompatible with main SRB (2.9)", e.what());
  }
}
