//===- core/rules/SRBImpl.h - Content object of a compiled rule file ------===//
#ifndef VRD_CORE_RULES_SRBIMPL_H
#define VRD_CORE_RULES_SRBIMPL_H

#include "core/rules/SRB.h"

#include "vrdx/SRB.h"

#include <memory>

class SRBImpl : public vrdx::SRB {
public:
  SRBImpl() : mModel(std::make_shared<::SRB>()) {}
  /// The linked model; never null.
  const std::shared_ptr<::SRB>& getModel() const { return mModel; }

private:
  std::shared_ptr<::SRB> mModel;
};

#endif // VRD_CORE_RULES_SRBIMPL_H
