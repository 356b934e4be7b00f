//===- vrdx/SRB.h - Decoded compiled rule file ----------------------------===//
#ifndef VRDX_SRB_H
#define VRDX_SRB_H

#include "vrd/Export.h"
#include "vrdx/Content.h"

#include <memory>

namespace vrdx {

/// The content of a decoded compiled rule file (content type 5): the linked
/// model of the main file and its imports. Immutable once decoded; shared by
/// the cache, derivation contexts and processors.
class VRD_API SRB : public Content {
public:
  /// A new content object holding an empty model.
  static std::shared_ptr<SRB> create();
  ~SRB() override;

protected:
  SRB() = default;
};

} // namespace vrdx

#endif // VRDX_SRB_H
