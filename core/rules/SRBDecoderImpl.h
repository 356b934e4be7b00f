//===- core/rules/SRBDecoderImpl.h - The core's compiled rule decoder -----===//
#ifndef VRD_CORE_RULES_SRBDECODERIMPL_H
#define VRD_CORE_RULES_SRBDECODERIMPL_H

#include "vrdx/SRBDecoder.h"

class SRBDecoderImpl : public vrdx::SRBDecoder {
public:
  SRBDecoderImpl() = default;

  /// Links the compiled rule file in \p stream and loads its imports relative
  /// to \p key (through \p resolveMap when given). Always appends exactly one
  /// vrdx::SRB to \p results; a failure is logged and kept as the model's
  /// decode error. \p cache and \p warnings are not used.
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;
};

#endif // VRD_CORE_RULES_SRBDECODERIMPL_H
