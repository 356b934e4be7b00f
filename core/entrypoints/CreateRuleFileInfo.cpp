//===- core/entrypoints/CreateRuleFileInfo.cpp - Description of a rule file ===//
#include "vrd/RuleFileInfo.h"

#include "core/rules/SRBImpl.h"
#include "core/errorframe/ErrorFrame.h"
#include "core/entrypoints/Runtime.h"

#include "vrdx/DataBackend.h"

#include <stdexcept>
#include <string>

namespace vrd {

// Resolves a rule file through the given cache and returns a new description created from its
// model, or null with a status when the library is not initialized or anything throws.
const RuleFileInfo* createRuleFileInfo(const wchar_t* uri, Cache* cache, Status* stat) {
  try {
    if (!isInitialized()) {
      if (stat != nullptr)
        *stat = STATUS_NOT_INITIALIZED;
      return nullptr;
    }
    if (stat != nullptr)
      *stat = STATUS_OK;
    const std::shared_ptr<vrdx::SRB> content =
        vrdx::DataBackend::resolveSRB(cache, uri != nullptr ? std::wstring(uri) : std::wstring(), nullptr);
    // The cast gives null both for a null content and for another SRB type, so the test below
    // covers both. The shared pointer must stay in scope while create reads the model.
    const auto* ruleFile = dynamic_cast<const SRBImpl*>(content.get());
    if (ruleFile == nullptr || ruleFile->getModel()->mRuleFileInfo == nullptr)
      throw std::runtime_error("the rule file has no description");
    return ruleFile->getModel()->mRuleFileInfo->create();
  } catch (...) {
    statusFromCurrentException("vrd::createRuleFileInfo", stat);
    return nullptr;
  }
}

} // namespace vrd
