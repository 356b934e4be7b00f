//===- core/resolvemap/NestedResolveMaps.cpp - Files with their own maps --===//
#include "core/resolvemap/NestedResolveMaps.h"

#include "vrd/LogLevel.h"
#include "vrd/ResolveMap.h"
#include "vrdx/LogFwd.h"

#include <utility>

namespace vrd {

static std::function<bool(const std::wstring&)>& embeddedExtensionTest() {
  static std::function<bool(const std::wstring&)> test;
  return test;
}

static std::function<const ResolveMap*(const std::wstring&, Status*)>& nestedMapFactory() {
  static std::function<const ResolveMap*(const std::wstring&, Status*)> factory;
  return factory;
}

bool isEmbeddedResourceExtension(const std::wstring& extension) {
  if (embeddedExtensionTest())
    return embeddedExtensionTest()(extension);
  // No extension manager exists yet, so no decoder claims embedded resources.
  return false;
}

const ResolveMap* createNestedResolveMap(const std::wstring& value, Status* stat) {
  if (nestedMapFactory())
    return nestedMapFactory()(value, stat);
  return createResolveMap(value.c_str(), nullptr, stat);
}

void setEmbeddedResourceExtensionTestForTesting(std::function<bool(const std::wstring&)> test) {
  embeddedExtensionTest() = std::move(test);
}

void setNestedResolveMapFactoryForTesting(std::function<const ResolveMap*(const std::wstring&, Status*)> factory) {
  nestedMapFactory() = std::move(factory);
}

// Stand-in until resolve-map providers and the data back end exist.
const ResolveMap* createResolveMap(const wchar_t* /*uri*/, const wchar_t* /*unpackFolder*/, Status* stat) {
  try {
    vrdx::LogFwd<1, LOG_ERROR, vrdx::LogFormatter>("vrd::createResolveMap: not implemented");
  } catch (...) {
  }
  if (stat != nullptr)
    *stat = STATUS_UNSPECIFIED_ERROR;
  return nullptr;
}

} // namespace vrd
