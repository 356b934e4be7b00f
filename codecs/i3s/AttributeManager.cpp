//===- codecs/i3s/AttributeManager.cpp - The attribute fields of a layer --===//
#include "codecs/i3s/AttributeManager.h"

#include "codecs/i3s/NotImplemented.h"

namespace i3s {

AttributeManager::AttributeManager() = default;

AttributeManager::~AttributeManager() = default;

void AttributeManager::registerFields(const std::map<std::wstring, vrd::Attributable::PrimitiveType>& /*types*/) {
  throwNotImplemented("AttributeManager::registerFields");
}

} // namespace i3s
