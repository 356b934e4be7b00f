//===- bench/support/RuleAttributeNames.h - Attribute names of a rule file ===//
#ifndef VRD_BENCH_SUPPORT_RULEATTRIBUTENAMES_H
#define VRD_BENCH_SUPPORT_RULEATTRIBUTENAMES_H

#include <string>
#include <vector>

namespace vrdbench {

/// How many attributes the attribute-read benchmarks declare.
constexpr int kRuleAttributeCount = 50;

/// kRuleAttributeCount names as a rule file spells its attributes
/// ("Default$buildingAttribute0", ...), made once.
inline const std::vector<std::wstring>& ruleAttributeNames() {
  static const std::vector<std::wstring> list = [] {
    std::vector<std::wstring> names;
    for (int i = 0; i < kRuleAttributeCount; ++i)
      names.push_back(L"Default$buildingAttribute" + std::to_wstring(i));
    return names;
  }();
  return list;
}

} // namespace vrdbench

#endif // VRD_BENCH_SUPPORT_RULEATTRIBUTENAMES_H
