//===- codecs/fbx/FBXTextureKey.cpp - What makes two FBX textures one -----===//
#include "codecs/fbx/FBXTextureKey.h"

#include "vrdx/Material.h"
#include "vrdx/Texture.h"

#include <tuple>

namespace fbx {

namespace {
// Gives maps a strict order over textures and materials by content, so separate objects with equal
// content act as one key. Two null pointers count as equal. TextureKey compares the image first
// and then its UV set and placement.
bool contentLess(const vrdx::ComparableContent* a, const vrdx::ComparableContent* b) {
  if (a == nullptr || b == nullptr)
    return a == nullptr && b != nullptr;
  return *a < *b;
}
} // namespace

bool ContentOrder::operator()(const std::shared_ptr<vrdx::Texture>& a, const std::shared_ptr<vrdx::Texture>& b) const {
  return contentLess(a.get(), b.get());
}

bool ContentOrder::operator()(const std::shared_ptr<vrdx::Material>& a,
                              const std::shared_ptr<vrdx::Material>& b) const {
  return contentLess(a.get(), b.get());
}

bool TextureKey::operator<(const TextureKey& other) const {
  const ContentOrder order;
  if (order(texture, other.texture))
    return true;
  if (order(other.texture, texture))
    return false;
  // Reached when neither texture sorts before the other, so the same image with another UV set or
  // placement remains a separate key.
  return std::tie(uvSet, tu, tv, su, sv, rw) < std::tie(other.uvSet, other.tu, other.tv, other.su, other.sv, other.rw);
}

} // namespace fbx
