//===- core/databackend/ResolveMapLoading.cpp - Maps of container files ---===//
#include "core/databackend/ResolveMapLoading.h"

#include "core/databackend/ResolveMapUnpacker.h"
#include "util/StringConversion.h"

#include "vrd/Attributable.h"
#include "vrd/ResolveMap.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/ResolveMapProvider.h"

#include <filesystem>

namespace vrdx::DataBackend {

namespace {

// Hands every entry of \p map to the visitor slot of its type.
void visitEntries(const vrd::ResolveMap& map, AttributableUtils::AttributeVisitor& visitor) {
  size_t keyCount = 0;
  const wchar_t* const* keys = map.getKeys(&keyCount);
  for (size_t i = 0; i < keyCount; ++i) {
    const wchar_t* key = keys[i];
    size_t count = 0;
    switch (map.getType(key)) {
    case vrd::Attributable::PT_STRING: visitor.visitString(key, map.getString(key)); break;
    case vrd::Attributable::PT_FLOAT: visitor.visitFloat(key, map.getFloat(key)); break;
    case vrd::Attributable::PT_BOOL: visitor.visitBool(key, map.getBool(key)); break;
    case vrd::Attributable::PT_INT: visitor.visitInt(key, map.getInt(key)); break;
    case vrd::Attributable::PT_STRING_ARRAY: {
      const wchar_t* const* values = map.getStringArray(key, &count);
      visitor.visitStringArray(key, values, count);
      break;
    }
    case vrd::Attributable::PT_FLOAT_ARRAY: {
      const double* values = map.getFloatArray(key, &count);
      visitor.visitFloatArray(key, values, count);
      break;
    }
    case vrd::Attributable::PT_BOOL_ARRAY: {
      const bool* values = map.getBoolArray(key, &count);
      visitor.visitBoolArray(key, values, count);
      break;
    }
    case vrd::Attributable::PT_INT_ARRAY: {
      const int32_t* values = map.getIntArray(key, &count);
      visitor.visitIntArray(key, values, count);
      break;
    }
    default: break;
    }
  }
}

struct MapDestroyer {
  void operator()(const vrd::ResolveMap* map) const { map->destroy(); }
};

} // namespace

vrd::Status getResolveMap(const std::shared_ptr<URI>& container, const vrd::ResolveMap** result,
                          const wchar_t* unpackFolder) {
  const std::shared_ptr<ResolveMapProvider> provider = ExtensionManager::instance().createResolveMapProvider(container);
  std::unique_ptr<const vrd::ResolveMap, MapDestroyer> packed(provider->createResolveMap(container));
  if (!packed) {
    *result = nullptr;
    return vrd::STATUS_UNSPECIFIED_ERROR;
  }
  if (unpackFolder == nullptr) {
    *result = packed.release();
    return vrd::STATUS_OK;
  }

  // Entries are joined to the folder lexically; it must exist for the
  // containment of their parent folders to hold.
  std::filesystem::create_directories(std::filesystem::path(util::toUTF8FromUTF16(unpackFolder)));
  ResolveMapUnpacker unpacker(unpackFolder);
  visitEntries(*packed, unpacker);
  *result = unpacker.createResolveMapAndReset();
  return vrd::STATUS_OK;
}

} // namespace vrdx::DataBackend
