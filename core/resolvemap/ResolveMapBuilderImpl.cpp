//===- core/resolvemap/ResolveMapBuilderImpl.cpp - The core's map builder -===//
#include "core/resolvemap/ResolveMapBuilderImpl.h"

#include "core/resolvemap/NestedResolveMaps.h"
#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"
#include "vrd/ResolveMap.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"

#include "vrdx/VRDUtils.h"

#include <locale>
#include <memory>
#include <sstream>
#include <utility>

namespace vrd {

static void setBuilderStatus(Status* stat, Status value) {
  if (stat != nullptr)
    *stat = value;
}

ResolveMapBuilderImpl::ResolveMapBuilderImpl(vrdx::ResolveMapEntries entries, const ResolveMap* downstream)
    : mEntries(std::move(entries)), mDownstream(downstream) {}

ResolveMapBuilderImpl::~ResolveMapBuilderImpl() = default;

const vrdx::ResolveMapImpl* ResolveMapBuilderImpl::createResolveMapInternal(vrdx::ResolveMapEntries entries,
                                                                            const ResolveMap* downstream,
                                                                            Status* stat) {
  try {
    setBuilderStatus(stat, STATUS_OK);
    if (downstream == nullptr)
      return new vrdx::ResolveMapImpl(std::move(entries), nullptr);
    if (const auto* impl = dynamic_cast<const vrdx::ResolveMapImpl*>(downstream))
      return new vrdx::ResolveMapImpl(std::move(entries), impl);
    setBuilderStatus(stat, STATUS_UNSPECIFIED_ERROR);
    return nullptr;
  } catch (...) {
    statusFromCurrentException("ResolveMapBuilderImpl::createResolveMapInternal", stat);
    return nullptr;
  }
}

const ResolveMap* ResolveMapBuilderImpl::createResolveMap(Status* stat) const {
  try {
    return createResolveMapInternal(mEntries, mDownstream, stat);
  } catch (...) {
    // Copying the table failed.
    statusFromCurrentException("ResolveMapBuilderImpl::createResolveMapInternal", stat);
    return nullptr;
  }
}

const ResolveMap* ResolveMapBuilderImpl::createResolveMapAndReset(Status* stat) {
  vrdx::ResolveMapEntries entries;
  entries.swap(mEntries);
  const ResolveMap* downstream = std::exchange(mDownstream, nullptr);
  return createResolveMapInternal(std::move(entries), downstream, stat);
}

std::wstring ResolveMapBuilderImpl::entryValueExtension(const std::wstring& value) {
  std::wstring extension;
  const std::shared_ptr<vrdx::URI> uri = vrdx::URI::create(value);
  if (uri->isValid() && !uri->getExtension().empty()) {
    extension = uri->getExtension();
  } else {
    const std::wstring path = value.substr(0, value.find_first_of(L"?#"));
    if (!path.empty() && path.back() != L'/') {
      const size_t slash = path.rfind(L'/');
      const size_t dot = path.rfind(L'.');
      if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        extension = path.substr(dot);
    }
  }
  for (wchar_t& c : extension) {
    if (c >= L'A' && c <= L'Z')
      c = wchar_t(c - L'A' + L'a');
  }
  return extension;
}

Status ResolveMapBuilderImpl::addNestedEntries(const std::wstring& key, const std::wstring& value) {
  const std::wstring extension = entryValueExtension(value);
  if (extension.empty() || !isEmbeddedResourceExtension(extension))
    return STATUS_OK;

  Status status = STATUS_OK;
  // Destroyed on every path, also when a later step fails.
  std::unique_ptr<const ResolveMap, vrdx::VRDUtils::ObjectDestroyer> nested(createNestedResolveMap(value, &status));
  if (status != STATUS_OK)
    return status;
  if (!nested)
    return STATUS_UNABLE_TO_RESOLVE;

  size_t count = 0;
  const wchar_t* const* nestedKeys = nested->getKeys(&count, &status);
  if (status != STATUS_OK)
    return status;
  for (size_t i = 0; i < count; ++i) {
    const std::wstring newKey = vrdx::ResolveMap::anchorEmbeddedKey(key, nestedKeys[i]);
    const wchar_t* nestedValue = nested->getString(nestedKeys[i], &status);
    if (status != STATUS_OK)
      return status;
    status = addEntry(newKey.c_str(), nestedValue, true);
    if (status != STATUS_OK)
      return status;
  }
  return STATUS_OK;
}

Status ResolveMapBuilderImpl::addEntry(const wchar_t* key, const wchar_t* value, bool plainEntry) {
  try {
    if (key == nullptr || value == nullptr)
      return STATUS_UNSPECIFIED_ERROR;
    const vrdx::InternedWString internedKey(key);
    const vrdx::InternedWString internedValue(value);
    mEntries[internedKey] = internedValue;
    if (plainEntry)
      return STATUS_OK;
    // The entry stays whatever the nested map gives.
    return addNestedEntries(internedKey.get(), internedValue.get());
  } catch (...) {
    return statusFromCurrentException("ResolveMapBuilderImpl::addEntry", nullptr);
  }
}

Status ResolveMapBuilderImpl::setDownstreamResolveMap(const ResolveMap* map) {
  mDownstream = map;
  return STATUS_OK;
}

char* ResolveMapBuilderImpl::toXML(char* result, size_t* resultSize, Status* stat) const {
  try {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << "<ResolveMapBuilder>";
    // What the map made now would write; over a foreign downstream map no map
    // can be made, so nothing.
    const auto* downstream = dynamic_cast<const vrdx::ResolveMapImpl*>(mDownstream);
    if (mDownstream == nullptr || downstream != nullptr)
      vrdx::ResolveMapImpl::writeXML(os, mEntries, downstream);
    os << "\n</ResolveMapBuilder>";
    // The size tells a cut; the status does not.
    copyToStringBuffer(os.str(), result, resultSize, nullptr);
    setBuilderStatus(stat, STATUS_OK);
    return result;
  } catch (...) {
    statusFromCurrentException("ResolveMapBuilderImpl::toXML", stat);
    return result;
  }
}

ResolveMapBuilder* ResolveMapBuilder::create(Status* stat) {
  try {
    auto* builder = new ResolveMapBuilderImpl();
    setBuilderStatus(stat, STATUS_OK);
    return builder;
  } catch (...) {
    statusFromCurrentException("vrd::ResolveMapBuilder::create", stat);
    return nullptr;
  }
}

ResolveMapBuilder* ResolveMapBuilder::createFromResolveMap(const ResolveMap* map, Status* stat) {
  try {
    const auto* impl = dynamic_cast<const vrdx::ResolveMapImpl*>(map);
    if (impl == nullptr)
      throw vrdx::StatusException(STATUS_UNSPECIFIED_ERROR);
    auto* builder = new ResolveMapBuilderImpl(impl->entries(), impl->downstream());
    setBuilderStatus(stat, STATUS_OK);
    return builder;
  } catch (...) {
    statusFromCurrentException("vrd::ResolveMapBuilder::createFromResolveMap", stat);
    return nullptr;
  }
}

} // namespace vrd
