//===- core/vrdx/EncoderFactory.cpp - vrdx::EncoderFactory ----------------===//
#include "vrdx/EncoderFactory.h"

#include "core/vrdx/NotImplemented.h"
#include "vrd/EncoderInfo.h"

#include <stdexcept>

namespace vrdx {

// Provides the base of an encoder factory, which takes over the info object it is given and keeps
// it until destruction. Most of the default queries just throw, so a concrete factory has to
// supply its own.
EncoderFactory::EncoderFactory(vrd::EncoderInfo* info) : mInfo(info) {}

// Key function: the one vtable and type_info live in the core.
EncoderFactory::~EncoderFactory() {
  // Null is allowed. The object is released through its own destroy(), not delete, so nobody else
  // may destroy it.
  if (mInfo != nullptr)
    mInfo->destroy();
}

// The form without arguments always throws, as it has nothing to build an encoder from.
Extension* EncoderFactory::create() const {
  throw std::runtime_error("Illegal call to vrdx::Extension::create() method. Use the public create(...) instead.");
}

const std::wstring& EncoderFactory::getID() const {
  throwNotImplemented("vrdx::EncoderFactory::getID");
}

const std::wstring& EncoderFactory::getName() const {
  throwNotImplemented("vrdx::EncoderFactory::getName");
}

const std::wstring& EncoderFactory::getDescription() const {
  throwNotImplemented("vrdx::EncoderFactory::getDescription");
}

vrd::ContentType EncoderFactory::getContentType() const {
  throwNotImplemented("vrdx::EncoderFactory::getContentType");
}

// Accepts every URI, even a null pointer, because the argument is never looked at.
bool EncoderFactory::canHandleURI(std::shared_ptr<URI> /*uri*/) const {
  return true;
}

vrd::EncoderInfo* EncoderFactory::createEncoderInfo() const {
  throwNotImplemented("vrdx::EncoderFactory::createEncoderInfo");
}

bool EncoderFactory::checkOptionKeys(const vrd::AttributeMap* /*options*/) const {
  throwNotImplemented("vrdx::EncoderFactory::checkOptionKeys");
}

} // namespace vrdx
