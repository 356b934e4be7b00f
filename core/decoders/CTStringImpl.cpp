//===- core/decoders/CTStringImpl.cpp - Text content ----------------------===//
#include "core/decoders/CTStringImpl.h"

#include <utility>

namespace vrdx {

// Built on the first call and kept by the static, so default-constructed contents share one string
// instead of allocating their own, and getString() has a string to answer for them too, never
// null.
static const std::shared_ptr<const std::wstring>& sharedEmptyString() {
  static const std::shared_ptr<const std::wstring> empty = std::make_shared<const std::wstring>();
  return empty;
}

CTStringImpl::CTStringImpl() : mString(sharedEmptyString()) {}

CTStringImpl::CTStringImpl(std::wstring text) : mString(std::make_shared<const std::wstring>(std::move(text))) {}

CTStringImpl::~CTStringImpl() = default;

std::shared_ptr<const std::wstring> CTStringImpl::getString() const {
  return mString;
}

} // namespace vrdx
