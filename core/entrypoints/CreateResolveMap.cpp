//===- core/entrypoints/CreateResolveMap.cpp - Resolve maps of rule packages ===//
#include "vrd/ResolveMap.h"

#include "core/databackend/ResolveMapLoading.h"
#include "core/errorframe/ErrorFrame.h"
#include "core/entrypoints/Runtime.h"

#include "vrd/LogLevel.h"
#include "vrdx/LogFwd.h"
#include "vrdx/URI.h"

namespace vrd {

// Checks that the library is initialized and the URI valid, then lets the data backend build the
// resolve map, turning every failure into a null result and, if the caller passed stat, a status.
const ResolveMap* createResolveMap(const wchar_t* uri, const wchar_t* unpackFolder, Status* stat) {
  try {
    if (!isInitialized()) {
      if (stat != nullptr)
        *stat = STATUS_NOT_INITIALIZED;
      return nullptr;
    }
    // A null uri becomes the empty text and goes through the same validity check.
    const std::wstring text = uri != nullptr ? std::wstring(uri) : std::wstring();
    const std::shared_ptr<vrdx::URI> container = vrdx::URI::create(text);
    if (!container->isValid()) {
      if (stat != nullptr)
        *stat = STATUS_INVALID_URI;
      vrdx::LogFwd<1, LOG_ERROR, vrdx::LogFormatter>("The specified qbx URI '%s' is not valid") % text;
      return nullptr;
    }
    const ResolveMap* map = nullptr;
    // The map starts as null and is returned whatever the status, so the caller should look at
    // both.
    const Status status = vrdx::DataBackend::getResolveMap(container, &map, unpackFolder);
    if (stat != nullptr)
      *stat = status;
    return map;
  } catch (...) {
    statusFromCurrentException("vrd::createResolveMap", stat);
    return nullptr;
  }
}

} // namespace vrd
