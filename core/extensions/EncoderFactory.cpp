//===- core/extensions/EncoderFactory.cpp - vrdx::EncoderFactory ----------===//
#include "vrdx/EncoderFactory.h"

#include "core/extensions/EncoderInfoImpl.h"

#include <stdexcept>

namespace vrdx {

static std::wstring copyOrEmpty(const wchar_t* text) {
  return text != nullptr ? std::wstring(text) : std::wstring();
}

EncoderFactory::EncoderFactory(const vrd::EncoderInfo* info) : mInfo(info) {
  if (mInfo != nullptr) {
    mID = copyOrEmpty(mInfo->getID());
    mName = copyOrEmpty(mInfo->getName());
    mDescription = copyOrEmpty(mInfo->getDescription());
  }
}

// Key function: the one vtable and type_info live in the core.
EncoderFactory::~EncoderFactory() {
  if (mInfo != nullptr)
    mInfo->destroy();
}

Extension* EncoderFactory::create() const {
  throw std::runtime_error("Illegal call to vrdx::Extension::create() method. Use the public create(...) instead.");
}

const std::wstring& EncoderFactory::getID() const {
  return mID;
}

const std::wstring& EncoderFactory::getName() const {
  return mName;
}

const std::wstring& EncoderFactory::getDescription() const {
  return mDescription;
}

vrd::ContentType EncoderFactory::getContentType() const {
  return mInfo != nullptr ? mInfo->getType() : vrd::CT_UNDEFINED;
}

bool EncoderFactory::canHandleURI(std::shared_ptr<URI> /*uri*/) const {
  return true;
}

vrd::EncoderInfo* EncoderFactory::createEncoderInfo() const {
  const auto* info = dynamic_cast<const vrd::EncoderInfoImpl*>(mInfo);
  return info != nullptr ? info->clone() : nullptr;
}

bool EncoderFactory::checkOptionKeys(const vrd::AttributeMap* options) const {
  const auto* info = dynamic_cast<const vrd::EncoderInfoImpl*>(mInfo);
  return info != nullptr && info->checkOptionKeys(options);
}

} // namespace vrdx
