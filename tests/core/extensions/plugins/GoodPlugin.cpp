//===- tests/core/extensions/plugins/GoodPlugin.cpp - A well-behaved plug-in ===//
//
// Two singleton factories; every entry point and destructor is journalled
// with the plug-in's tag, so tests can check the shut-down order.
//
//===----------------------------------------------------------------------===//
#include "TestPluginEvents.h"

#include "vrdx/ExtensionManager.h"
#include "vrdx/ResolveMapProviderFactory.h"
#include "vrdx/Singleton.h"
#include "vrdx/StreamAdaptorFactory.h"
#include "vrdx/URI.h"

#include <string>

#define VRD_TEST_WIDEN2(x) L##x
#define VRD_TEST_WIDEN(x) VRD_TEST_WIDEN2(x)

// Named, not anonymous: the singletons' statics must stay local through the
// version script and -fno-gnu-unique alone.
namespace vrdtestplugin {

class AdaptorFactory : public vrdx::StreamAdaptorFactory, public vrdx::Singleton<AdaptorFactory> {
public:
  ~AdaptorFactory() override { vrdTestPluginEvent(VRD_TEST_PLUGIN_TAG ": adaptor factory destroyed"); }
  vrdx::Extension* create() const override { return nullptr; }
  const std::wstring& getID() const override { return mID; }
  const std::wstring& getName() const override { return mID; }
  const std::wstring& getDescription() const override { return mDescription; }
  float getMerit() const override { return 2.0f; }
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override {
    return uri->getScheme() == VRD_TEST_WIDEN(VRD_TEST_PLUGIN_TAG);
  }

private:
  std::wstring mID = L"test." VRD_TEST_WIDEN(VRD_TEST_PLUGIN_TAG) L".adaptor";
  std::wstring mDescription = L"adaptor of plug-in " VRD_TEST_WIDEN(VRD_TEST_PLUGIN_TAG);
};

class ProviderFactory : public vrdx::ResolveMapProviderFactory, public vrdx::Singleton<ProviderFactory> {
public:
  ~ProviderFactory() override { vrdTestPluginEvent(VRD_TEST_PLUGIN_TAG ": provider factory destroyed"); }
  vrdx::Extension* create() const override { return nullptr; }
  const std::wstring& getID() const override { return mID; }
  const std::wstring& getName() const override { return mID; }
  const std::wstring& getDescription() const override { return mDescription; }
  bool canHandleURI(std::shared_ptr<vrdx::URI>) const override { return false; }

private:
  std::wstring mID = L"test." VRD_TEST_WIDEN(VRD_TEST_PLUGIN_TAG) L".provider";
  std::wstring mDescription = L"provider of plug-in " VRD_TEST_WIDEN(VRD_TEST_PLUGIN_TAG);
};

} // namespace vrdtestplugin

extern "C" VRD_API void registerExtensionFactories(vrdx::ExtensionManager* manager) {
  // Journal whether the instances are fresh: a stale singleton from an
  // earlier manager would be handed over again.
  vrdTestPluginEvent(VRD_TEST_PLUGIN_TAG ": register");
  manager->addFactory(vrdtestplugin::AdaptorFactory::instance());
  manager->addFactory(vrdtestplugin::ProviderFactory::instance());
}

extern "C" VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager*) {
  vrdTestPluginEvent(VRD_TEST_PLUGIN_TAG ": unregister");
}

extern "C" VRD_API int getVersionMajor() {
  return 3;
}

extern "C" VRD_API int getVersionMinor() {
  return VRD_TEST_PLUGIN_MINOR;
}
