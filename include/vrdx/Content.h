//===- vrdx/Content.h - Base of decoded content ---------------------------===//
#ifndef VRDX_CONTENT_H
#define VRDX_CONTENT_H

#include "vrd/Export.h"

namespace vrdx {

/// Base of every piece of decoded content (geometry, material, texture, rule
/// file, text, table). Content is shared through std::shared_ptr.
class VRD_API Content {
public:
  Content() = default;
  Content(const Content&) = default;
  Content& operator=(const Content&) = default;
  virtual ~Content();
};

} // namespace vrdx

#endif // VRDX_CONTENT_H
