//===- core/materials/MaterialUtils.cpp - Material helpers for extensions -===//
#include "vrdx/MaterialUtils.h"

#include "core/materials/MaterialImpl.h"
#include "core/materials/MaterialStringForm.h"

namespace vrdx {
namespace MaterialUtils {

// Gives callers their own copies of the texts, so editing the result cannot alter the shared
// constants; a material that is not a MaterialImpl makes the reference cast throw std::bad_cast.
std::vector<std::wstring> getMaterialAsSRLStrings(const Material& material, bool setOnly) {
  std::vector<vrd::SharedText> texts;
  vrd::materialToSRLStrings(dynamic_cast<const MaterialImpl&>(material).getMaterial(), setOnly, texts);
  std::vector<std::wstring> result;
  result.reserve(texts.size());
  for (const auto& text : texts)
    result.push_back(*text);
  return result;
}

} // namespace MaterialUtils
} // namespace vrdx
