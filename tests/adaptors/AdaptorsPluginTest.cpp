//===- tests/adaptors/AdaptorsPluginTest.cpp - Entry points and factories -===//
#include "adaptors/AdaptorsPlugin.h"

#include "adaptors/URITests.h"
#include "support/UnusedExtensionManager.h"

#include "vrdx/ExtensionManager.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include "support/BuildTree.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records the factories handed to it and owns them, as the manager does.
class RecordingManager : public vrdtest::UnusedExtensionManager {
public:
  // Owning the recorded factories means each test gives them back when its manager goes out of
  // scope. The destructors run here, so for factories from a dlopen'ed library this must happen
  // before dlclose.
  ~RecordingManager() override {
    for (vrdx::ExtensionFactory* factory : mFactories)
      delete factory;
  }
  // Keeps the order of registration, which the tests rely on when they pick factories by index. A
  // pointer already in the list is ignored; without that check a second registration of the same
  // instances would make ten entries and the destructor would delete each factory twice.
  void addFactory(vrdx::ExtensionFactory* factory) override {
    for (vrdx::ExtensionFactory* known : mFactories)
      if (known == factory)
        return;
    mFactories.push_back(factory);
  }

  // In order of arrival: 0 file system, 1 and 2 the 7ZIP adaptor and provider, 3 and 4 the ZIP
  // adaptor and provider. The pointers are owned and die with the manager.
  std::vector<vrdx::ExtensionFactory*> mFactories;
};

std::shared_ptr<vrdx::URI> uri(const std::wstring& text) {
  return vrdx::URI::create(text);
}

} // namespace

// Test that both version functions answer 3 and unregistration changes nothing.
TEST(AdaptorsPlugin, VersionAndUnregistration) {
  EXPECT_EQ(3, getVersionMajor());
  EXPECT_EQ(3, getVersionMinor());
  RecordingManager manager;
  registerExtensionFactories(&manager);
  unregisterExtensionFactories(&manager);
  // Asserted, not expected, because the next line reads element 0. That read also needs the
  // factory to be still alive after unregistration.
  ASSERT_EQ(5u, manager.mFactories.size());
  EXPECT_EQ(L"File System Stream Adaptor", manager.mFactories[0]->getName());
}

// Test that registration hands the five factories in table order with their ids, names, kinds and merits.
TEST(AdaptorsPlugin, FactoryTable) {
  struct Row {
    const wchar_t* id;
    const wchar_t* name;
    const wchar_t* description;
    vrdx::Extension::ExtensionType type;
    float merit;
  };
  // Row i is compared with the i-th factory handed over, so reordering the registration fails here
  // even when the set of factories is the same.
  const Row rows[] = {
      {L"com.ostrell.vrd.adaptors.FileSystemAdaptor", L"File System Stream Adaptor",
       L"Resolves URIs on the file system.", vrdx::Extension::ET_STREAM_ADAPTOR, 1.0f},
      {L"com.ostrell.vrd.adaptors.SevenZipStreamAdaptor", L"7ZIP StreamAdaptor", L"Resolves URIs inside 7ZIP archives.",
       vrdx::Extension::ET_STREAM_ADAPTOR, 2.0f},
      {L"com.ostrell.vrd.adaptors.SevenZipResolveMapProvider", L"7ZIP ResolveMapProvider",
       L"Resolves URIs inside 7ZIP archives.", vrdx::Extension::ET_RESOLVEMAP_PROVIDER, 2.0f},
      {L"com.ostrell.vrd.adaptors.ZipFileStreamAdaptor", L"ZIP File StreamAdaptor",
       L"Resolves URIs inside ZIP archives.", vrdx::Extension::ET_STREAM_ADAPTOR, 1.0f},
      {L"com.ostrell.vrd.adaptors.ZipFileResolveMapProvider", L"ZIP File ResolveMapProvider",
       L"Resolves URIs inside ZIP archives.", vrdx::Extension::ET_RESOLVEMAP_PROVIDER, 1.0f},
  };
  RecordingManager manager;
  registerExtensionFactories(&manager);
  ASSERT_EQ(5u, manager.mFactories.size());
  for (size_t i = 0; i < 5; ++i) {
    const vrdx::ExtensionFactory& factory = *manager.mFactories[i];
    EXPECT_EQ(rows[i].id, factory.getID());
    EXPECT_EQ(rows[i].name, factory.getName());
    EXPECT_EQ(rows[i].description, factory.getDescription());
    EXPECT_EQ(rows[i].type, factory.getExtensionType());
    EXPECT_EQ(vrd::CT_UNDEFINED, factory.getContentType());
    EXPECT_EQ(rows[i].merit, factory.getMerit());
    // The caller owns what create() returns. It is released at the end of each pass, while its
    // factory still exists.
    const std::unique_ptr<vrdx::Extension> extension(factory.create());
    ASSERT_NE(nullptr, extension);
    EXPECT_EQ(rows[i].type, extension->getExtensionType());
  }
}

// Test that a second registration hands the same instances, and that a new load after the manager deleted them builds
// fresh ones.
TEST(AdaptorsPlugin, SingleInstancesPerManager) {
  {
    // The inner block ends this manager's life, and with it the first five factories, before the
    // second manager registers.
    RecordingManager manager;
    registerExtensionFactories(&manager);
    registerExtensionFactories(&manager);
    EXPECT_EQ(5u, manager.mFactories.size());
    // Compared by pointer, and inside the block, because the manager deletes that instance at the
    // closing brace.
    EXPECT_EQ(manager.mFactories[0], FileSystemAdaptorFactory::instance());
  }
  RecordingManager second;
  registerExtensionFactories(&second);
  ASSERT_EQ(5u, second.mFactories.size());
  EXPECT_EQ(L"com.ostrell.vrd.adaptors.ZipFileResolveMapProvider", second.mFactories[4]->getID());
}

// Test which URIs each factory accepts.
TEST(AdaptorsPlugin, CanHandleURI) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  const auto& f = manager.mFactories;
  struct Case {
    const wchar_t* uri;
    bool accepted[5]; // file, 7z adaptor, 7z provider, zip adaptor, zip provider
  };
  // Scheme and archive extension must both fit: "zip:" around a ".qbx" file is taken by no
  // factory. A composite URI goes to an adaptor, while the plain file URI of an archive goes to a
  // provider and also to the file system adaptor, so "file:/tmp/a.zip" sets flags 0 and 4.
  // Extensions match in either case.
  const Case cases[] = {
      {L"file:/tmp/a.obj", {true, false, false, false, false}},
      {L"unc://server/share/a.obj", {true, false, false, false, false}},
      {L"zip:file:/tmp/a.zip!/b.png", {false, false, false, true, false}},
      {L"qbx:file:/tmp/a.qbx!/x.obj", {false, true, false, false, false}},
      {L"sevenzip:file:/tmp/a.qbx!/x.obj", {false, true, false, false, false}},
      {L"qbx:file:/tmp/a.7z!/x.obj", {false, true, false, false, false}},
      {L"qbx:file:/tmp/a.QBX!/x.obj", {false, true, false, false, false}},
      {L"sevenzip:file:/tmp/a.7Z!/x.obj", {false, true, false, false, false}},
      {L"zip:file:/tmp/a.qbx!/x.obj", {false, false, false, false, false}},
      {L"file:/tmp/a.qbx", {true, false, true, false, false}},
      {L"file:/tmp/a.7Z", {true, false, true, false, false}},
      {L"zip:file:/tmp/a.ZIP!/x.png", {false, false, false, true, false}},
      {L"file:/tmp/a.zip", {true, false, false, false, true}},
      {L"memory://1/2.qbx", {false, false, false, false, false}},
  };
  for (const Case& c : cases)
    for (size_t i = 0; i < 5; ++i)
      EXPECT_EQ(c.accepted[i], f[i]->canHandleURI(uri(c.uri))) << c.uri << " factory " << i;
  // A "qbx" composite around a "memory" URI whose path ends in ".qbx".
  const auto memory = vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>("x"), 1, L".qbx");
  const auto overMemory = vrdx::URIUtils::createCompositeURI(memory, L"qbx", L"/x.obj", L"", L"");
  EXPECT_FALSE(f[1]->canHandleURI(overMemory));
  EXPECT_FALSE(isSevenZipFileURI(*memory));
}

// Test the shared URI tests: extension case, native paths.
TEST(AdaptorsPlugin, URITests) {
  EXPECT_TRUE(hasExtension(*uri(L"file:/tmp/a.7Z"), L".7z"));
  // The extension passed in may be in upper case too, so case is ignored on both sides.
  EXPECT_TRUE(hasExtension(*uri(L"file:/tmp/a.Qbx"), L".QBX"));
  // The whole extension has to match; ".7z" as a mere prefix of ".7zz" is not enough.
  EXPECT_FALSE(hasExtension(*uri(L"file:/tmp/a.7zz"), L".7z"));
  // A, B and C are lowered but U+00C4 stays as it is, although it has a lower-case form.
  EXPECT_EQ(L"abc\u00c4", toLowerCopy(L"AbC\u00c4"));
  // The scheme is dropped and "%20" becomes a space, giving a path that can be opened directly.
  EXPECT_EQ(L"/tmp/my file.qbx", nativePathOf(*uri(L"file:/tmp/my%20file.qbx")));
}

// Test that the built plug-in library registers its five factories, and that after the factories are deleted and the
// library is closed a second load hands fresh, working ones.
TEST(AdaptorsPlugin, LoadRegisterUnloadAndLoadAgain) {
  const std::string path = std::string(vrdtest::pluginFolder()) + "/com.ostrell.vrd.adaptors.so";
  // The second round shows that nothing left from the first, such as a pointer to a deleted
  // factory, is handed out again.
  for (int round = 0; round < 2; ++round) {
    // RTLD_NOW resolves undefined functions at once, so a missing one fails here and not at a
    // later call.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    using Register = void (*)(vrdx::ExtensionManager*);
    using Unregister = Register;
    using Version = int (*)();
    // Looked up by plain name through the handle, so the entry points must be exported with C
    // linkage; a mangled name would give null and stop at the assertion below.
    const auto registerFactories = reinterpret_cast<Register>(dlsym(library, "registerExtensionFactories"));
    const auto unregisterFactories = reinterpret_cast<Unregister>(dlsym(library, "unregisterExtensionFactories"));
    const auto major = reinterpret_cast<Version>(dlsym(library, "getVersionMajor"));
    const auto minor = reinterpret_cast<Version>(dlsym(library, "getVersionMinor"));
    ASSERT_TRUE(registerFactories && unregisterFactories && major && minor);
    EXPECT_EQ(3, major());
    EXPECT_EQ(3, minor());
    {
      RecordingManager manager;
      registerFactories(&manager);
      ASSERT_EQ(5u, manager.mFactories.size());
      EXPECT_EQ(L"com.ostrell.vrd.adaptors.FileSystemAdaptor", manager.mFactories[0]->getID());
      EXPECT_EQ(2.0f, manager.mFactories[1]->getMerit());
      EXPECT_TRUE(manager.mFactories[1]->canHandleURI(uri(L"qbx:file:/tmp/a.qbx!/x.obj")));
      // Declared after the manager and therefore destroyed before it, so the adaptor is gone
      // before its factory is deleted and before the library is closed.
      const std::unique_ptr<vrdx::Extension> adaptor(manager.mFactories[0]->create());
      // The cast works only if the plug-in and this executable agree on the type information of
      // vrdx::StreamAdaptor.
      EXPECT_NE(nullptr, dynamic_cast<vrdx::StreamAdaptor*>(adaptor.get()));
      unregisterFactories(&manager);
      EXPECT_EQ(5u, manager.mFactories.size());
    } // the manager deletes the factories while the library is mapped
    EXPECT_EQ(0, dlclose(library));
  }
}
