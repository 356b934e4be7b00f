//===- vrdx/ComparableContent.h - Content with an order -------------------===//
#ifndef VRDX_COMPARABLECONTENT_H
#define VRDX_COMPARABLECONTENT_H

#include "vrd/Export.h"
#include "vrdx/Content.h"

namespace vrdx {

/// Content that can be compared by value, so that sets and maps of it stay
/// unique.
class VRD_API ComparableContent : public Content {
public:
  ComparableContent() = default;
  ComparableContent(const ComparableContent&) = default;
  ComparableContent& operator=(const ComparableContent&) = default;
  ~ComparableContent() override;

  virtual bool operator==(const ComparableContent& other) const = 0;
  /// Answers the same as operator==.
  virtual bool equals(const ComparableContent& other) const = 0;
  virtual bool operator!=(const ComparableContent& other) const = 0;
  /// A strict weak order; equal content compares equivalent.
  virtual bool operator<(const ComparableContent& other) const = 0;
};

} // namespace vrdx

#endif // VRDX_COMPARABLECONTENT_H
