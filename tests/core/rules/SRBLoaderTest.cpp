//===- tests/core/rules/SRBLoaderTest.cpp - Loading and decoding ----------===//
#include "SRBFixtures.h"
#include "core/extensions/ExtensionManagerImpl.h"
#include "core/resolvemap/ResolveMapFixtures.h"
#include "core/rules/SRB.h"
#include "core/rules/SRBDecoderImpl.h"
#include "core/rules/SRBImpl.h"

#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/StreamAdaptorFactory.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using testsrb::fixtureBytes;
using testsrb::linkBytes;
using testsrb::replaceUtf8;

namespace {

class SRBLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    mAdaptor = std::make_shared<testsrb::ServingAdaptor>();
    SRBLoader::setStreamAdaptorSource([this](const std::shared_ptr<vrdx::URI>&) { return mAdaptor; });
  }
  void TearDown() override { SRBLoader::setStreamAdaptorSource({}); }

  void serve(const std::wstring& uri, const std::string& bytes) { mAdaptor->mFiles[uri] = bytes; }
  void serveImportSet() {
    serve(L"bin/Main%24lib.srb", fixtureBytes("Main$lib"));
    serve(L"bin/Lib.srb", fixtureBytes("Lib"));
  }

  // Decodes like the data backend would; answers the model.
  std::shared_ptr<SRB> decode(const std::string& bytes, const std::wstring& key,
                              const vrdx::ResolveMap* resolveMap = nullptr) {
    return testsrb::decodeModel(bytes, key, resolveMap);
  }

  std::shared_ptr<testsrb::ServingAdaptor> mAdaptor;
};

std::vector<std::wstring> attributeNames(const RuleFileInfoImpl& info) {
  std::vector<std::wstring> names;
  for (size_t i = 0; i < info.getNumAttributes(); ++i)
    names.push_back(info.getAttribute(i)->getName());
  return names;
}

bool hasAnnotation(const vrd::RuleFileInfo::Entry& entry, const std::wstring& name) {
  for (size_t i = 0; i < entry.getNumAnnotations(); ++i)
    if (name == entry.getAnnotation(i)->getName())
      return true;
  return false;
}

} // namespace

// Test that an import set loads in first-load order and merges the imported description under its prefix.
TEST_F(SRBLoaderTest, ImportSet) {
  serveImportSet();
  const auto main = decode(fixtureBytes("Main"), L"bin/Main.srb");
  ASSERT_EQ(L"", main->mDecodeError);
  EXPECT_EQ(1, main->mLoadId);
  ASSERT_NE(nullptr, main->mLoader);
  std::vector<std::wstring> order;
  std::vector<int> ids;
  for (const auto& loaded : main->mLoader->mLoaded) {
    order.push_back(loaded.first);
    ids.push_back(loaded.second->mLoadId);
    EXPECT_EQ(nullptr, loaded.second->mRuleFileInfo);
    EXPECT_TRUE(loaded.second->mAttributeTypes.empty());
    EXPECT_TRUE(loaded.second->mWarnings.empty());
  }
  EXPECT_EQ((std::vector<std::wstring>{L"Main$lib", L"Lib"}), order);
  EXPECT_EQ((std::vector<int>{2, 3}), ids);
  EXPECT_EQ((std::vector<std::wstring>{L"bin/Main%24lib.srb", L"bin/Lib.srb"}), mAdaptor->mAsked);
  EXPECT_EQ(2, mAdaptor->mDestroyed);

  const RuleFileInfoImpl& info = *main->mRuleFileInfo;
  ASSERT_EQ((std::vector<std::wstring>{L"Default$lib.width"}), attributeNames(info));
  EXPECT_TRUE(hasAnnotation(*info.getAttribute(0), L"@Hidden"));
  bool partFound = false;
  for (size_t i = 0; i < info.getNumRules(); ++i)
    if (std::wstring(info.getRule(i)->getName()) == L"Default$lib.Part") {
      partFound = true;
      EXPECT_FALSE(hasAnnotation(*info.getRule(i), L"@Hidden"));
    }
  EXPECT_TRUE(partFound);
  EXPECT_EQ(2, main->mAttributeTypes.at(L"Default$lib.width"));
  EXPECT_EQ(2, main->mAttributeTypes.at(L"lib.width"));

  // The call of lib.Default$Part() resolves along Main$lib's chain to Lib.
  const SRB* lib = main->mLoader->mLoaded.at(L"Lib").get();
  bool resolved = false;
  for (const auto& e : main->mCPEntries)
    if (e && e->mKind == SRB::CPEntry::METHOD && e->methodRef().mKey == L"Default$Part()V") {
      resolved = e->methodRef().mResolved == lib->mMethods[lib->mMethodIndex.at(L"Default$Part()V")].get();
    }
  EXPECT_TRUE(resolved);
  const SRB::Field* libField = main->mFields[main->mFieldIndex.at(L"lib")].get();
  EXPECT_EQ(main->mLoader->mLoaded.at(L"Main$lib").get(), libField->mImportClass);
}

// Test that the start rule of an import runs on the object held in the import field.
TEST_F(SRBLoaderTest, FindStartRule) {
  serveImportSet();
  const auto main = decode(fixtureBytes("Main"), L"bin/Main.srb");
  ASSERT_EQ(L"", main->mDecodeError);
  SRB* mainLib = main->mLoader->mLoaded.at(L"Main$lib").get();
  const SRB* lib = main->mLoader->mLoaded.at(L"Lib").get();
  auto root = std::make_shared<Object>(main.get());
  auto imported = std::make_shared<Object>(mainLib);
  root->mReferences[main->findField(L"lib")] = imported;

  const auto found = main->findStartRule(root, L"Default$lib$Part");
  EXPECT_EQ(imported, found.first);
  ASSERT_NE(nullptr, found.second);
  EXPECT_EQ(lib, found.second->mOwner);
  EXPECT_EQ(L"Default$Part", found.second->mName);

  const auto own = main->findStartRule(root, L"Default$Lot");
  EXPECT_EQ(root, own.first);
  ASSERT_NE(nullptr, own.second);
  EXPECT_EQ(main.get(), own.second->mOwner);
  EXPECT_EQ(nullptr, main->findStartRule(root, L"").second);
  EXPECT_EQ(nullptr, main->findStartRule(root, L"Default$lib$Nope").second);

  // Files of compiler 1.x: only the main class, no object.
  const auto old = linkBytes(fixtureBytes("OldStyle"));
  const auto oldFound = old->findStartRule(nullptr, L"Default$Parcel");
  EXPECT_EQ(nullptr, oldFound.first);
  EXPECT_EQ(0u, old->mMethodIndex.count(L"Default$Parcel()V"));
  EXPECT_EQ(nullptr, oldFound.second);
  const auto oldLot = old->findStartRule(nullptr, L"Default$Lot");
  EXPECT_EQ(nullptr, oldLot.first);
  ASSERT_NE(nullptr, oldLot.second);
  EXPECT_EQ(old.get(), oldLot.second->mOwner);
  EXPECT_EQ(L"Default$Lot", oldLot.second->mName);
}

// Test that two files importing each other load once each and the main file never again.
TEST_F(SRBLoaderTest, ImportCycle) {
  serve(L"bin/CycB.srb", fixtureBytes("CycB"));
  const auto main = decode(fixtureBytes("CycA"), L"bin/CycA.srb");
  ASSERT_EQ(L"", main->mDecodeError);
  ASSERT_EQ(1u, main->mLoader->mLoaded.size());
  const SRB* b = main->mLoader->mLoaded.at(L"CycB").get();
  EXPECT_EQ(2, b->mLoadId);
  EXPECT_EQ((std::vector<std::wstring>{L"bin/CycB.srb"}), mAdaptor->mAsked);
  EXPECT_EQ(main.get(), b->mFields[b->mFieldIndex.at(L"other")]->mImportClass);
  EXPECT_EQ(b, main->mFields[main->mFieldIndex.at(L"other")]->mImportClass);
}

// Test that a diamond of imports (every file imports the next through two fields) fails once the merged
// description would pass 65536 import instances, while a diamond of three levels still merges in full.
TEST_F(SRBLoaderTest, DiamondImportsAreBounded) {
  // Diamond<k> imports Diamond<k+1> as "a" and as "b", down to Diamond17; the files come from javac.
  for (int k = 0; k < 18; ++k) {
    const std::string name = "Diamond" + std::to_string(k);
    serve(L"bin/" + util::toUTF16FromUTF8(name) + L".srb", fixtureBytes("diamond/" + name));
    if (k < 17)
      serve(L"bin/" + util::toUTF16FromUTF8(name) + L"%24i.srb", fixtureBytes("diamond/" + name + "$i"));
  }
  // 2^18 - 2 instances below Diamond0.
  const auto deep = decode(fixtureBytes("diamond/Diamond0"), L"bin/Diamond0.srb");
  EXPECT_EQ(L"Too many imports: the merged rule file description would hold more than 65536 import instances.",
            deep->mDecodeError);
  ASSERT_NE(nullptr, deep->mRuleFileInfo);
  EXPECT_EQ(1u, deep->mRuleFileInfo->getNumAttributes());

  const auto shallow = decode(fixtureBytes("diamond/Diamond15"), L"bin/Diamond15.srb");
  ASSERT_EQ(L"", shallow->mDecodeError);
  const std::vector<std::wstring> names = attributeNames(*shallow->mRuleFileInfo);
  EXPECT_EQ((std::set<std::wstring>{L"Default$width", L"Default$a.width", L"Default$b.width", L"Default$a.a.width",
                                    L"Default$a.b.width", L"Default$b.a.width", L"Default$b.b.width"}),
            std::set<std::wstring>(names.begin(), names.end()));
  EXPECT_EQ(7u, names.size());
}

// Test that an import's key is asked of the resolve map, and without it the percent-encoded URI is opened.
TEST_F(SRBLoaderTest, ImportLocation) {
  const auto withKey = vrdtest::makeMap({{L"bin/a$b.srb", L"file:/elsewhere/ab.srb"}});
  const auto main = linkBytes(fixtureBytes("Lib"));
  for (const vrdx::ResolveMap* map :
       {static_cast<const vrdx::ResolveMap*>(withKey.get()), static_cast<const vrdx::ResolveMap*>(nullptr)}) {
    mAdaptor->mAsked.clear();
    SRBLoader loader(main.get(), L"bin/Main.srb", map);
    try {
      loader.loadClass(L"a$b");
      ADD_FAILURE();
    } catch (const std::runtime_error& e) {
      const std::string uri = map ? "file:/elsewhere/ab.srb" : "bin/a%24b.srb";
      EXPECT_EQ("StreamAdaptor::resolve() : invalid stream, cannot decode uri '" + uri + "'", std::string(e.what()));
    }
    ASSERT_EQ(1u, mAdaptor->mAsked.size());
    EXPECT_EQ(map ? L"file:/elsewhere/ab.srb" : L"bin/a%24b.srb", mAdaptor->mAsked[0]);
  }
  SRBLoader loader(main.get(), L"bin\\sub\\Main.srb", nullptr);
  mAdaptor->mAsked.clear();
  EXPECT_THROW(loader.loadClass(L"X"), std::runtime_error);
  EXPECT_EQ((std::vector<std::wstring>{L"bin/sub/X.srb"}), mAdaptor->mAsked);
  EXPECT_EQ(main.get(), loader.loadClass(L"Lib"));
  SRBLoader noExtension(main.get(), L"bin/Main", nullptr);
  EXPECT_THROW(noExtension.loadClass(L"X"), std::out_of_range);
}

// Test that memory keys decode files without imports and refuse to load imports.
TEST_F(SRBLoaderTest, MemoryKey) {
  EXPECT_EQ(L"", decode(fixtureBytes("Lib"), L"memory://1234/Lib.srb")->mDecodeError);
  EXPECT_EQ(L"Cannot resolve SRB from memory URI of main SRB.",
            decode(fixtureBytes("Main"), L"memory://1234/Main.srb")->mDecodeError);
  EXPECT_TRUE(mAdaptor->mAsked.empty());
}

// Test the decode errors of imports and main files that cannot be loaded.
TEST_F(SRBLoaderTest, DecodeErrors) {
  struct Case {
    std::string mainLib;
    std::string main;
    std::wstring error;
  };
  serve(L"bin/Lib.srb", fixtureBytes("Lib"));
  const std::string lib = fixtureBytes("Lib");
  const Case cases[] = {
      {replaceUtf8(fixtureBytes("Main$lib"), "@_VERSION", "@_VERSIOX"), fixtureBytes("Main"),
       L"Unsupported SRLC version 1.0: incompatible with main SRB (2.10)"},
      {lib, fixtureBytes("Main"), L"Detected invalid class name 'Lib'. Expected 'Main$lib'."},
      {"", fixtureBytes("Main$lib"), L"Detected invalid SRB. Only main SRB can be generated."},
      {"", fixtureBytes("Main").substr(0, 100), L"SRB error. Reading SRB failed: unexpected end of file"},
  };
  for (const auto& c : cases) {
    serve(L"bin/Main%24lib.srb", c.mainLib);
    const auto model = decode(c.main, L"bin/Main.srb");
    EXPECT_EQ(c.error, model->mDecodeError);
    EXPECT_NE(nullptr, model->mRuleFileInfo);
  }
  // Failures that are no std::exception get the generic text.
  mAdaptor->mThrowNonStandard = true;
  EXPECT_EQ(L"SRB file could not be decoded.", decode(fixtureBytes("Main"), L"bin/Main.srb")->mDecodeError);
  mAdaptor->mThrowNonStandard = false;
  // Without a stream-adaptor source the extension manager opens imports;
  // without a manager the decode fails, a file without imports still decodes.
  SRBLoader::setStreamAdaptorSource({});
  EXPECT_EQ(L"Not initialized.", decode(fixtureBytes("Main"), L"bin/Main.srb")->mDecodeError);
  EXPECT_EQ(L"", decode(fixtureBytes("Lib"), L"bin/Lib.srb")->mDecodeError);

  // A '$' class of compiler 1.x may be the main file.
  const std::string old = replaceUtf8(replaceUtf8(lib, "Lib", "L$b"), "2.10", "1.12");
  EXPECT_EQ(L"", decode(old, L"bin/L$b.srb")->mDecodeError);
  EXPECT_EQ(L"Detected invalid SRB. Only main SRB can be generated.",
            decode(replaceUtf8(lib, "Lib", "L$b"), L"bin/L$b.srb")->mDecodeError);
}

// Hands the test adaptor out through the extension manager.
class ForwardingAdaptor : public vrdx::StreamAdaptor {
public:
  explicit ForwardingAdaptor(std::shared_ptr<testsrb::ServingAdaptor> target) : mTarget(std::move(target)) {}
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override {
    return mTarget->createStream(uri);
  }
  void destroyStream(std::istream* stream) const override { mTarget->destroyStream(stream); }

private:
  std::shared_ptr<testsrb::ServingAdaptor> mTarget;
};

class ForwardingAdaptorFactory : public vrdx::StreamAdaptorFactory {
public:
  explicit ForwardingAdaptorFactory(std::shared_ptr<testsrb::ServingAdaptor> target) : mTarget(std::move(target)) {}
  vrdx::Extension* create() const override { return new ForwardingAdaptor(mTarget); }
  const std::wstring& getID() const override { return mText; }
  const std::wstring& getName() const override { return mText; }
  const std::wstring& getDescription() const override { return mText; }
  bool canHandleURI(std::shared_ptr<vrdx::URI>) const override { return true; }

private:
  std::shared_ptr<testsrb::ServingAdaptor> mTarget;
  std::wstring mText = L"test.ForwardingAdaptor";
};

// Test that, without a stream-adaptor source, imports are opened by the
// stream adaptor the extension manager chooses.
TEST_F(SRBLoaderTest, ImportsOpenThroughTheExtensionManager) {
  serveImportSet();
  SRBLoader::setStreamAdaptorSource({});
  vrdx::ExtensionManagerImpl manager;
  vrdx::ExtensionManager::setInstance(&manager);
  manager.addFactory(new ForwardingAdaptorFactory(mAdaptor));
  const auto main = decode(fixtureBytes("Main"), L"bin/Main.srb");
  EXPECT_EQ(L"", main->mDecodeError);
  EXPECT_EQ(1u, main->mLoader->mLoaded.count(L"Lib"));
  EXPECT_NE(mAdaptor->mAsked.end(), std::find(mAdaptor->mAsked.begin(), mAdaptor->mAsked.end(), L"bin/Lib.srb"));
  EXPECT_EQ(mAdaptor->mAsked.size(), static_cast<size_t>(mAdaptor->mDestroyed));
}

// Test that a call of a method that no model declares gets one stub on the top of the chain.
TEST_F(SRBLoaderTest, StubForUndeclaredMethod) {
  serveImportSet();
  const auto main = decode(replaceUtf8(fixtureBytes("Main"), "Default$Part", "Default$Gone"), L"bin/Main.srb");
  ASSERT_EQ(L"", main->mDecodeError);
  const SRB* lib = main->mLoader->mLoaded.at(L"Lib").get();
  ASSERT_EQ(1u, lib->mMethodIndex.count(L"Default$Gone()V"));
  const SRB::Method* stub = lib->mMethods[lib->mMethodIndex.at(L"Default$Gone()V")].get();
  EXPECT_TRUE(stub->mIsStub);
  EXPECT_EQ(static_cast<int>(lib->mMethods.size()) - 1, stub->mIndex);
  EXPECT_EQ(-1, stub->mClassFileIndex);
  EXPECT_EQ(L"Default", stub->mBaseName);
  EXPECT_EQ(main->mLoader->mLoaded.at(L"Main$lib").get(), stub->mOwner);
  size_t stubs = 0;
  for (const auto& m : lib->mMethods)
    stubs += m->mIsStub ? 1 : 0;
  EXPECT_EQ(1u, stubs);
}

// Test the import roots of prefixes, objects and dynamic import counts.
TEST_F(SRBLoaderTest, ImportRoots) {
  serveImportSet();
  const auto main = decode(fixtureBytes("Main"), L"bin/Main.srb");
  ASSERT_EQ(L"", main->mDecodeError);
  const RuleFileInfoImpl& info = *main->mRuleFileInfo;
  EXPECT_EQ(L"Project", *SRB::importRootForPrefix(L"lib", info));
  try {
    SRB::importRootForPrefix(L"nope", info);
    ADD_FAILURE();
  } catch (const util::RuntimeErrorST& e) {
    EXPECT_STREQ("SPU: internal error - import path not found!", e.what());
  }
  RuleFileInfoImpl paths;
  paths.mAnnotations.emplace_back(L"_$IMPORTS", std::vector<const AnnotationArgumentImpl*>{});
  const AnnotationArgumentImpl a(L"fullPrefix", std::wstring(L"a")), pa(L"path", std::wstring(L"/Project/rules/x"));
  const AnnotationArgumentImpl b(L"fullPrefix", std::wstring(L"b")), pb(L"path", std::wstring(L"rules/x"));
  const AnnotationArgumentImpl c(L"fullPrefix", std::wstring(L"c"));
  paths.mAnnotations.emplace_back(L"_$IMPORTS", std::vector<const AnnotationArgumentImpl*>{&a, &pa, &b, &pb, &c});
  paths.mAnnotations.emplace_back(L"_$IMPORTS", std::vector<const AnnotationArgumentImpl*>{&pa});
  EXPECT_EQ(L"Project", *SRB::importRootForPrefix(L"a", paths));
  EXPECT_EQ(L"", *SRB::importRootForPrefix(L"b", paths));
  EXPECT_EQ(L"Project", *SRB::importRootForPrefix(L"c", paths)); // the match carries over

  // The object of import "lib" holds its prefix "lib." in _$importPrefix.
  SRB* mainLib = main->mLoader->mLoaded.at(L"Main$lib").get();
  Object imported(mainLib);
  imported.mReferences[mainLib->findField(L"_$importPrefix")] = std::make_shared<std::wstring>(L"lib.");
  const auto root = mainLib->importRootForObject(imported, info);
  EXPECT_EQ(L"", *root); // "lib." has no '.' before its last character
  Object top(main.get());
  top.mReferences[main->findField(L"_$importPrefix")] = std::make_shared<std::wstring>(L"lib.");
  EXPECT_EQ(L"Project", *main->importRootForObject(top, info));
  EXPECT_EQ(L"Project", *main->importRootForObject(top, info));
  std::wstring name = L"Default$width";
  applyImportPrefix(top, name);
  EXPECT_EQ(L"Default$lib.width", name);
  EXPECT_EQ(nullptr, getImportPrefix(Object(nullptr)));

  EXPECT_EQ(L"a.b.c", stripDynamicImportCounts(L"a-1.b-22.c"));
  EXPECT_EQ(L"", stripDynamicImportCounts(L""));
  EXPECT_EQ(L"x", stripDynamicImportCounts(L"x"));
  EXPECT_EQ(L".y", stripDynamicImportCounts(L"-3.y"));
  EXPECT_EQ(L"a.b", stripDynamicImportCounts(L"a-1-2.b")) << "a second '-' before the '.' goes with the first";
  EXPECT_THROW(stripDynamicImportCounts(L"a-1"), std::out_of_range);
}

namespace {

// A model named \p name whose superclass entry resolves to \p super.
std::unique_ptr<SRB> handModel(const std::wstring& name, SRB* super) {
  auto model = std::make_unique<SRB>();
  model->mRuleFileInfo = std::make_unique<RuleFileInfoImpl>();
  auto self = new SRB::ClassRef();
  self->mName = name;
  model->mCPEntries.push_back(nullptr);
  model->mCPEntries.push_back(std::make_unique<SRB::CPEntry>(SRB::CPEntry::CLASS, self));
  auto parent = new SRB::ClassRef();
  parent->mName = L"Super";
  parent->mResolved = super;
  model->mCPEntries.push_back(std::make_unique<SRB::CPEntry>(SRB::CPEntry::CLASS, parent));
  model->mThisClassIndex = 1;
  model->mSuperClassIndex = 2;
  model->mAttributeTypes[L"Default$x"] = 2;
  return model;
}

void addImportField(SRB& model, const std::wstring& name, SRB* importClass) {
  auto field = std::make_unique<SRB::Field>();
  field->mName = name;
  field->mImportClass = importClass;
  model.mFieldIndex[name] = static_cast<int32_t>(model.mFields.size());
  model.mFields.push_back(std::move(field));
}

} // namespace

// Test that files importing each other through import classes are counted and merged once per path.
TEST(SRBImports, CyclicImportsEndMerging) {
  // A imports B as "b" (class A$b extends B); B imports A as "a" (class B$a extends A).
  auto a = handModel(L"A", nullptr);
  auto b = handModel(L"B", nullptr);
  auto aB = handModel(L"A$b", b.get());
  auto bA = handModel(L"B$a", a.get());
  addImportField(*a, L"b", aB.get());
  addImportField(*b, L"a", bA.get());
  uint64_t attributes = 0, rules = 0;
  b->countImportedEntries(attributes, rules);
  EXPECT_EQ(0u, attributes);
  std::vector<const SRB*> path{a.get()};
  a->mergeImportedInfo(*b, L"b.", false, {}, &path);
  std::vector<std::wstring> names;
  for (const auto& type : a->mAttributeTypes)
    names.push_back(type.first);
  EXPECT_EQ((std::vector<std::wstring>{L"Default$x", L"Default$b.x"}), names);
}
