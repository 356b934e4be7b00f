//===- tests/core/extensions/plugins/ThrowingPlugin.cpp - Failing registration ===//
//
// Adds a factory under a new id, replaces the factory registered as
// "test.replaced", then throws.
//
//===----------------------------------------------------------------------===//
#include "TestPluginEvents.h"

#include "vrdx/ExtensionManager.h"
#include "vrdx/StreamAdaptorFactory.h"
#include "vrdx/URI.h"

#include <stdexcept>
#include <string>

namespace {

// Leaves registration half done: two heap-allocated factories reach the manager before the
// exception is thrown, and nothing here keeps a pointer to them or deletes them. Both journal the
// same text when destroyed, so the journal tells how many were released, not which.
class ThrowingPluginFactory : public vrdx::StreamAdaptorFactory {
public:
  explicit ThrowingPluginFactory(std::wstring id) : mID(std::move(id)) {}
  ~ThrowingPluginFactory() override { vrdTestPluginEvent("throwing: factory destroyed"); }
  vrdx::Extension* create() const override { return nullptr; }
  // Hands out a reference to the member, so the result is valid only while the factory lives.
  const std::wstring& getID() const override { return mID; }
  const std::wstring& getName() const override { return mID; }
  const std::wstring& getDescription() const override { return mDescription; }
  bool canHandleURI(std::shared_ptr<vrdx::URI>) const override { return true; }

private:
  std::wstring mID;
  std::wstring mDescription = L"factory of the throwing plug-in";
};

} // namespace

extern "C" VRD_API void registerExtensionFactories(vrdx::ExtensionManager* manager) {
  manager->addFactory(new ThrowingPluginFactory(L"test.throwing.added"));
  manager->addFactory(new ThrowingPluginFactory(L"test.replaced"));
  // Must stay last: thrown earlier, it would keep a factory from reaching the manager.
  throw std::runtime_error("registration failed on purpose");
}

// Takes no factory back; its event only shows that it was called.
extern "C" VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager*) {
  vrdTestPluginEvent("throwing: unregister");
}

extern "C" VRD_API int getVersionMajor() {
  return 3;
}

extern "C" VRD_API int getVersionMinor() {
  return 3;
}
