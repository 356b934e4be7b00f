//===- codecs/alembic/ContentOrder.h - Maps keyed by shared content -------===//
#ifndef VRD_CODECS_ALEMBIC_CONTENTORDER_H
#define VRD_CODECS_ALEMBIC_CONTENTORDER_H

#include "vrdx/ComparableContent.h"

#include <memory>

namespace alembic {

/// Orders shared materials and textures by their content, an empty pointer
/// first, so that objects over the same data share one map entry.
struct ContentOrder {
  template <typename T> bool operator()(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) const {
    if (a == nullptr || b == nullptr)
      return a == nullptr && b != nullptr;
    return static_cast<const vrdx::ComparableContent&>(*a) < static_cast<const vrdx::ComparableContent&>(*b);
  }
};

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_CONTENTORDER_H
