//===- core/entrypoints/ExtensionDescriptions.cpp - Encoder and decoder ids ===//
//
// The host's view of the registered encoders and decoders: their ids joined
// into one text, and the description of one of them.
//
//===----------------------------------------------------------------------===//
#include "vrd/DecoderInfo.h"
#include "vrd/EncoderInfo.h"

#include "core/errorframe/ErrorFrame.h"
#include "core/entrypoints/Runtime.h"
#include "core/hostobjects/StringBuffer.h"

#include "vrdx/ExtensionManager.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace vrd {
namespace {

// Every id is followed by ";", so no id gives the empty text.
std::wstring joinIds(const std::vector<std::wstring>& ids) {
  // The exact length is summed first so that the text is allocated once. For the ids "ab" and "c"
  // it is 3 + 2 = 5, which matches "ab;c;".
  size_t length = 0;
  for (const std::wstring& id : ids)
    length += id.size() + 1;
  std::wstring text;
  text.reserve(length);
  for (const std::wstring& id : ids) {
    text += id;
    text += L';';
  }
  return text;
}

// Shared body of the two id listings: the callable picks which ids the manager puts into the
// vector. On an early exit or an exception the caller's own buffer pointer is returned, and only
// the status tells that it was not filled.
template <typename List>
wchar_t* listIds(const char* context, List list, wchar_t* result, size_t* resultSize, Status* stat) {
  try {
    if (!isInitialized()) {
      if (stat != nullptr)
        *stat = STATUS_NOT_INITIALIZED;
      return result;
    }
    // This throw is caught below, so a missing size pointer reaches the host as a status and not
    // as an exception.
    if (resultSize == nullptr)
      throw std::invalid_argument("the result size must be given");
    std::vector<std::wstring> ids;
    list(*getExtensionManager(), ids);
    return copyToStringBuffer(joinIds(ids), result, resultSize, stat);
  } catch (...) {
    statusFromCurrentException(context, stat);
    return result;
  }
}

// Shared body of the two description calls. Info appears only in the return type and cannot be
// deduced, so callers name it explicitly, while Create follows from the lambda.
template <typename Info, typename Create>
const Info* createInfo(const char* context, Create create, const wchar_t* id, Status* stat) {
  try {
    if (!isInitialized()) {
      if (stat != nullptr)
        *stat = STATUS_NOT_INITIALIZED;
      return nullptr;
    }
    // Success is written before the lookup because the manager is given no status pointer; an
    // exception then overwrites it in the handler.
    if (stat != nullptr)
      *stat = STATUS_OK;
    // A null id is looked up as the empty text.
    return create(*getExtensionManager(), id != nullptr ? std::wstring(id) : std::wstring());
  } catch (...) {
    statusFromCurrentException(context, stat);
    return nullptr;
  }
}

} // namespace

// The context name is what the error frame is given if the listing throws, so it has to match the
// public function.
wchar_t* listEncoderIds(wchar_t* result, size_t* resultSize, Status* stat) {
  return listIds(
      "vrd::listEncoderIds",
      [](vrdx::ExtensionManager& manager, std::vector<std::wstring>& ids) { manager.listEncoderIds(ids); }, result,
      resultSize, stat);
}

// Differs from listEncoderIds only in the manager method called and the context name.
wchar_t* listDecoderIds(wchar_t* result, size_t* resultSize, Status* stat) {
  return listIds(
      "vrd::listDecoderIds",
      [](vrdx::ExtensionManager& manager, std::vector<std::wstring>& ids) { manager.listDecoderIds(ids); }, result,
      resultSize, stat);
}

// The lambda's key is a string built from id, so the manager never sees a null pointer.
const EncoderInfo* createEncoderInfo(const wchar_t* id, Status* stat) {
  return createInfo<EncoderInfo>(
      "vrd::createEncoderInfo",
      [](vrdx::ExtensionManager& manager, const std::wstring& key) { return manager.createEncoderInfo(key); }, id,
      stat);
}

// Follows the same path as createEncoderInfo, with the null result and status handling of
// createInfo.
const DecoderInfo* createDecoderInfo(const wchar_t* id, Status* stat) {
  return createInfo<DecoderInfo>(
      "vrd::createDecoderInfo",
      [](vrdx::ExtensionManager& manager, const std::wstring& key) { return manager.createDecoderInfo(key); }, id,
      stat);
}

} // namespace vrd
