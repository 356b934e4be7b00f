//===- core/derivation/EdgeAttributes.cpp - Values on initial-shape edges -===//
#include "core/derivation/EdgeAttributes.h"

#include <stdexcept>

namespace {

[[noreturn]] void notImplemented(const char* member) {
  throw std::runtime_error(std::string("not implemented: EdgeAttributes::") + member);
}

} // namespace

bool EdgeAttributes::getBool(const Shape&, const std::wstring&) const {
  notImplemented("getBool");
}

double EdgeAttributes::getFloat(const Shape&, const std::wstring&) const {
  notImplemented("getFloat");
}

std::wstring EdgeAttributes::getString(const Shape&, const std::wstring&) const {
  notImplemented("getString");
}

const util::Mesh& EdgeAttributes::getEdgeMesh() const {
  notImplemented("getEdgeMesh");
}

void EdgeAttributes::getEdgeTags(std::vector<std::vector<std::wstring>>&) const {
  notImplemented("getEdgeTags");
}
