//===- tests/core/processor/ProcessorServicesTest.cpp - What builtins ask of a run ===//
#include "ProcessorFixtures.h"

#include "core/attributestore/AttributeStore.h"
#include "core/derivation/LocalEditValues.h"
#include "core/rules/SRBFixtures.h"
#include "core/values/Constants.h"

#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "vrdx/SRLError.h"

#include <gtest/gtest.h>

#include <mutex>

using vrdproc::makeContext;
using vrdproc::makeMethod;

namespace {

// Checks what a Processor answers or does for builtins during a run: the import prefix, local
// edits written to the attribute store, the report on repaired mesh holes and the name of the
// current rule. No rule code is interpreted. The tests push frames with callMethod and then ask
// the service directly, which reads the frames, the shape on top of the shape stack or, for the
// rule name, mPredecessorShape. Refusals and repairs end up in mErrors, and messages copies their
// texts out in order, so that a comparison also covers their number and sequence.
std::vector<std::wstring> messages(const Processor& processor) {
  std::vector<std::wstring> texts;
  for (const auto& error : processor.mErrors)
    texts.push_back(error->message);
  return texts;
}

// Decodes the main rule file with its two imports at hand. The served imports are a member
// declared before the model, so they exist when SetUp decodes and are destroyed after it.
class ImportSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    mMain = testsrb::decodeModel(testsrb::fixtureBytes("Main"), L"bin/Main.srb");
    // Decoding notes a failure as text in the model. A fatal failure in SetUp keeps the test body
    // from running on a model that did not decode.
    ASSERT_EQ(mMain->mDecodeError, L"");
  }

  // The sequence %24 is the percent-encoded dollar sign: the path is escaped, while the fixture is
  // named with the plain character.
  testsrb::ServedImports mImports{{{L"bin/Main%24lib.srb", "Main$lib"}, {L"bin/Lib.srb", "Lib"}}};
  std::shared_ptr<SRB> mMain;
};

// Test which running method gives the import prefix, and what it answers for
// rule files with instances, without them, and for a first local that holds
// no instance.
TEST_F(ImportSetTest, ImportPrefixOfTheRunningMethod) {
  Processor processor(makeContext(mMain), false, false, nullptr);
  EXPECT_EQ(processor.getImportPrefix(), GC::emptyString());

  SRB* mainLib = mMain->mLoader->mLoaded.at(L"Main$lib").get();
  const SRB::Method* part = mainLib->findMethod(L"Default$Part()V");
  ASSERT_NE(part, nullptr);
  // The method is looked up through Main$lib but belongs to Lib, so the class of the instance and
  // the owner of the running method differ here.
  ASSERT_EQ(part->mOwner->getClassName(), L"Lib");
  auto instance = std::make_shared<Object>(mainLib);
  instance->mReferences[mainLib->findField(L"_$importPrefix")] = std::make_shared<std::wstring>(L"lib.");
  processor.mOperandStack.pushObject(instance);
  processor.callMethod(*part);
  EXPECT_EQ(processor.getImportPrefixArgument(*processor.mFrameStack.back()), instance);
  // The answer is not the text stored in the instance: its field holds "lib." and the processor
  // answers "Project".
  EXPECT_EQ(*processor.getImportPrefix(), L"Project");

  // Methods without a base name are passed over, "_$init" is not.
  SRB::Method dollarFirst = makeMethod(L"$x", 0, {}, 0);
  dollarFirst.mOwner = mMain.get();
  processor.callMethod(dollarFirst);
  EXPECT_EQ(*processor.getImportPrefix(), L"Project");
  SRB::Method init = makeMethod(L"_$init", 1, {2}, 1);
  init.mOwner = mMain.get();
  processor.mOperandStack.pushObject(std::make_shared<std::wstring>(L"no instance"));
  processor.callMethod(init);
  EXPECT_EQ(processor.getImportPrefixArgument(*processor.mFrameStack.back()), nullptr);
  // The frame of "_$init" decides although its first local is a string. If the search went on to
  // the frames below, the answer would still be "Project".
  EXPECT_EQ(processor.getImportPrefix(), GC::emptyString()) << "a first local that holds no instance";
}

// Test that a method of an old rule file answers the main file's import root
// of the method.
TEST(ProcessorServicesTest, ImportPrefixOfAnOldRuleFile) {
  const std::shared_ptr<SRB> old = testsrb::linkBytes(testsrb::fixtureBytes("OldStyle"));
  Processor processor(makeContext(old), false, false, nullptr);
  const SRB::Method* lot = old->findMethod(L"Default$Lot()V");
  ASSERT_NE(lot, nullptr);
  processor.callMethod(*lot);
  EXPECT_EQ(processor.getImportPrefixArgument(*processor.mFrameStack.back()), nullptr);
  EXPECT_EQ(*processor.getImportPrefix(), *old->importRootForMethod(lot->mIndex));
}

// Test that local edits apply through the attribute's registered type or a
// rewrite of its name, and are refused with a warning otherwise.
TEST(ProcessorServicesTest, LocalEditsByRegisteredType) {
  struct Case {
    const char* name;
    // Decides whether the import part of a name may be dropped: a$x.b reaches b under 1.1 but not
    // under 1.2.
    util::Version version;
    std::wstring registered; ///< registered as float, "b" as bool, "s" as string
    // Type code given to the store: 1 is bool, 2 is float and 3 is string.
    int32_t registeredType;
    std::wstring edit;
    bool applies;
  };
  const std::vector<Case> cases = {
      {"style rewrite", {2, 10}, L"b", 1, L"a$b", true},
      {"style rewrite of another type", {2, 10}, L"b", 2, L"a$b", false},
      {"the name itself", {2, 10}, L"a$b", 1, L"a$b", true},
      {"the name itself of another type", {2, 10}, L"a$b", 3, L"a$b", false},
      {"import rewrite below 1.2", {1, 1}, L"b", 1, L"a$x.b", true},
      {"no import rewrite from 1.2", {1, 2}, L"b", 1, L"a$x.b", false},
      {"the search ends at a rewrite that does not apply", {1, 1}, L"b", 1, L"x.b", false},
      {"unknown", {2, 10}, L"c", 1, L"a$b", false},
  };
  for (const Case& c : cases) {
    auto model = std::make_shared<SRB>();
    model->mCompilerVersion = c.version;
    const auto context = makeContext(model);
    AttributeStore& store = context->mAttributeStore;
    {
      // Asking for the id registers the name with its type, which needs the exclusive lock. The
      // block releases the lock before applyLocalEdits works on the same store.
      std::unique_lock<ReaderWriterLock> lock(store.getLock());
      store.getAttributeId(c.registered, c.registeredType);
    }
    Processor processor(context, false, false, nullptr);
    processor.mShapeStack.push(std::make_unique<Shape>());
    const SRB::Method method = makeMethod(L"M", 0, {}, 0);
    processor.callMethod(method);
    LocalEditValues values;
    // The edit is a bool in each row, so it can apply just where the type found is 1.
    values.mBoolEdits.emplace_back(c.edit, 1);
    processor.applyLocalEdits(values);
    if (c.applies) {
      EXPECT_TRUE(processor.mErrors.empty()) << c.name;
      int32_t id = 0;
      // Looks the value up under the name of the edit, not the registered one: after a style
      // rewrite it is found as a$b although the type came from b. A negative position means no
      // value and must not reach getBool.
      const int32_t position = store.lookupValueIndex(*processor.mShapeStack.top(false)->mAttrIndexSet, c.edit, id);
      ASSERT_GE(position, 0) << c.name;
      std::shared_lock<ReaderWriterLock> lock(store.getLock());
      EXPECT_TRUE(store.getBool(position)) << c.name;
    } else {
      EXPECT_EQ(messages(processor), (std::vector<std::wstring>{L"[Method: 'M'] local edits attribute '" + c.edit +
                                                                L"' has wrong type, ignoring local edit."}))
          << c.name;
      // A refused edit must not register its own name: the type stays 0, unless the edit names the
      // registered attribute, which then keeps its type.
      EXPECT_EQ(store.getAttributeType(c.edit), c.edit == c.registered ? c.registeredType : 0) << c.name;
    }
  }
}

// Test that float and string edits go through their own type codes, in the
// order bool, float, string.
TEST(ProcessorServicesTest, LocalEditsOfEveryType) {
  const auto context = makeContext();
  AttributeStore& store = context->mAttributeStore;
  {
    std::unique_lock<ReaderWriterLock> lock(store.getLock());
    store.getAttributeId(L"flag", 1);
    store.getAttributeId(L"height", 2);
    store.getAttributeId(L"name", 3);
  }
  Processor processor(context, false, false, nullptr);
  processor.mShapeStack.push(std::make_unique<Shape>());
  const SRB::Method method = makeMethod(L"M", 0, {}, 0);
  processor.callMethod(method);
  LocalEditValues values;
  // Two of the five edits fit their types, height as float and name as string. The other three
  // give the warnings below, which follow the order of processing and not the order of these
  // assignments.
  values.mFloatEdits = {{L"height", 7.5}, {L"flag", 1.0}};
  values.mBoolEdits = {{L"name", 1}};
  values.mStringEdits = {{L"name", L"edited"}, {L"height", L"x"}};
  processor.applyLocalEdits(values);
  EXPECT_EQ(messages(processor), (std::vector<std::wstring>{
                                     L"[Method: 'M'] local edits attribute 'name' has wrong type, ignoring local edit.",
                                     L"[Method: 'M'] local edits attribute 'flag' has wrong type, ignoring local edit.",
                                     L"[Method: 'M'] local edits attribute 'height' has wrong type, ignoring local "
                                     L"edit."}));
  const AttributeStore::AttrIndexSet& set = *processor.mShapeStack.top(false)->mAttrIndexSet;
  int32_t id = 0;
  const int32_t height = store.lookupValueIndex(set, L"height", id);
  const int32_t name = store.lookupValueIndex(set, L"name", id);
  std::shared_lock<ReaderWriterLock> lock(store.getLock());
  EXPECT_EQ(store.getFloat(height), 7.5);
  EXPECT_EQ(*store.getString(name), L"edited");
}

// Test the error report of a hole repair, and that a mesh with nothing to
// repair reports nothing.
TEST(ProcessorServicesTest, HoleRepairReport) {
  // Appends four corners and one face, so the index of a face is the number of squares added
  // before it. The clockwise form keeps the first corner and reverses the other three, which turns
  // the normal around.
  auto square = [](util::Mesh& mesh, double x0, double y0, double x1, double y1, bool clockwise) {
    const uint32_t first = uint32_t(mesh.mVertexCoords.size());
    const double xs[] = {x0, x1, x1, x0}, ys[] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i)
      mesh.mVertexCoords.emplace_back(xs[i], ys[i], 0.0);
    util::MeshFace face(clockwise ? util::IndexList{first, first + 3, first + 2, first + 1}
                                  : util::IndexList{first, first + 1, first + 2, first + 3});
    util::computeFaceNormal(mesh.mVertexCoords, &face, face.mNormal);
    mesh.mFaces.push_back(face);
  };
  Processor processor(makeContext(), false, false, nullptr);
  const SRB::Method method = makeMethod(L"M", 0, {}, 0);
  processor.callMethod(method);

  util::Mesh clean("");
  square(clean, 0, 0, 10, 10, false);
  square(clean, 1, 1, 2, 2, true);
  // An outer face is followed by its holes, and kNoIndex ends the group: face 1 is a hole in face
  // 0.
  clean.mHoles = {0, 1, util::kNoIndex};
  processor.reportHoleRepairs(clean);
  EXPECT_TRUE(processor.mErrors.empty());

  util::Mesh broken = clean;
  square(broken, 20, 0, 21, 1, false);
  // The mesh has faces 0 to 2, so entries 9 and 12 name no face and are the two that the report
  // counts.
  broken.mHoles = {0, 1, 9, 12, util::kNoIndex};
  processor.reportHoleRepairs(broken);
  ASSERT_EQ(processor.mErrors.size(), 1u);
  EXPECT_EQ(processor.mErrors[0]->level, vrd::SRLERROR_ERROR);
  EXPECT_EQ(processor.mErrors[0]->message,
            L"[Method: 'M'] Mesh '' contained: 2 illegal hole structure entries (removed); ");

  util::Mesh named = clean;
  named.mName = u8"Fa\u00e7ade";
  square(named, 3, 3, 12, 4, true); // reaches outside its outer face
  square(named, 5, 5, 6, 6, false); // faces like its outer face
  // Face 2 reaches x = 12 while outer face 0 ends at 10, so it is removed. Face 3 lies inside but
  // runs counterclockwise like the outer face, so it is inverted.
  named.mHoles = {0, 1, 2, 3, util::kNoIndex};
  processor.reportHoleRepairs(named);
  ASSERT_EQ(processor.mErrors.size(), 2u);
  EXPECT_EQ(processor.mErrors[1]->message,
            L"[Method: 'M'] Mesh 'Fa\u00e7ade' contained: 1 hole(s) outside its boundary "
            L"(removed); 1 hole(s) with wrong vertex order (inverted); ");
}

// Test the rule name of the shape being derived, in UTF-8.
TEST(ProcessorServicesTest, CurrentRuleName) {
  Processor processor(makeContext(), false, false, nullptr);
  EXPECT_EQ(processor.getCurrentRuleName(), "");
  SRB::Method rule = makeMethod(L"Default$L\u00e4den", 1, {1}, 2);
  rule.mDescriptor = L"(D)V";
  Shape shape;
  shape.setRule(nullptr, &rule);
  processor.mPredecessorShape = &shape;
  // The bytes c3 a4 are the UTF-8 form of the umlaut. The literal is split after them because a
  // hex escape takes in all hex digits that follow, and the d and e of "den" are such digits.
  EXPECT_EQ(processor.getCurrentRuleName(), "Default$L\xc3\xa4"
                                            "den(D)V");
}

} // namespace
