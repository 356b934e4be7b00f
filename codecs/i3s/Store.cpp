//===- codecs/i3s/Store.cpp - The shared state of one scene layer ---------===//
#include "codecs/i3s/Store.h"

#include "codecs/i3s/AttributeManager.h"
#include "codecs/i3s/StoreTrees.h"

namespace i3s {

Store::Store(uint32_t depth, const boost::uuids::uuid& storeId, CoordinateSystem& coordinates, Layer& owner)
    : maxDepth(depth), id(storeId), layer(&owner), coordinateSystem(&coordinates),
      storeTree(std::make_unique<StoreTreeRTree>(*this)), attributeManager(std::make_unique<AttributeManager>()) {}

Store::~Store() = default;

} // namespace i3s
