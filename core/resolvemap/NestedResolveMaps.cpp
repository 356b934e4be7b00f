//===- core/resolvemap/NestedResolveMaps.cpp - Files with their own maps --===//
#include "core/resolvemap/NestedResolveMaps.h"

#include <utility>

namespace vrd {

namespace {

using ExtensionTest = std::function<bool(const std::wstring&)>;
using MapFactory = std::function<const ResolveMap*(const std::wstring&, Status*)>;

struct NestedServices {
  ExtensionTest installedTest;
  MapFactory installedFactory;
  ExtensionTest testHook;
  MapFactory factoryHook;
};

NestedServices& services() {
  static NestedServices instance;
  return instance;
}

} // namespace

bool isEmbeddedResourceExtension(const std::wstring& extension) {
  const NestedServices& s = services();
  if (s.testHook)
    return s.testHook(extension);
  // Without a running extension manager no decoder claims embedded resources.
  return s.installedTest ? s.installedTest(extension) : false;
}

const ResolveMap* createNestedResolveMap(const std::wstring& value, Status* stat) {
  const NestedServices& s = services();
  if (s.factoryHook)
    return s.factoryHook(value, stat);
  if (s.installedFactory)
    return s.installedFactory(value, stat);
  if (stat != nullptr)
    *stat = STATUS_NOT_INITIALIZED;
  return nullptr;
}

void installNestedResolveMapServices(ExtensionTest test, MapFactory factory) {
  services().installedTest = std::move(test);
  services().installedFactory = std::move(factory);
}

void setEmbeddedResourceExtensionTestForTesting(ExtensionTest test) {
  services().testHook = std::move(test);
}

void setNestedResolveMapFactoryForTesting(MapFactory factory) {
  services().factoryHook = std::move(factory);
}

} // namespace vrd
