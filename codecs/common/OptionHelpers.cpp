//===- codecs/common/OptionHelpers.cpp - Small helpers for reading options ===//
#include "codecs/common/OptionHelpers.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrdx/NamePreparator.h"

#include <cstdint>

namespace common {

namespace {
constexpr uint32_t FILE_NAME_ENTITY = 5;
}

bool getStringOptionUtf8(const vrd::AttributeMap& options, const std::wstring& key, std::string& out) {
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* value = options.getString(key.c_str(), &status);
  if (status != vrd::STATUS_OK || value == nullptr)
    return false;
  out = util::toUTF8FromUTF16(value);
  return true;
}

bool getBoolArrayOption(const vrd::AttributeMap& options, const std::wstring& key, std::vector<bool>& out) {
  vrd::Status status = vrd::STATUS_OK;
  size_t count = 0;
  const bool* values = options.getBoolArray(key.c_str(), &count, &status);
  if (status != vrd::STATUS_OK)
    return false;
  if (values == nullptr)
    count = 0;
  out.assign(values, values + count);
  return true;
}

bool legalizeBaseName(std::wstring& baseName, const std::wstring& extension, const vrdx::NamePreparator& preparator) {
  if (extension.empty()) {
    preparator.legalize(baseName, FILE_NAME_ENTITY);
    return true;
  }
  const std::wstring legal = preparator.legalized(baseName + extension, FILE_NAME_ENTITY);
  if (legal.size() > extension.size() &&
      legal.compare(legal.size() - extension.size(), extension.size(), extension) == 0) {
    baseName = legal.substr(0, legal.size() - extension.size());
    return true;
  }
  return false;
}

std::wstring uvSetName(int index) {
  return L"uvSet" + std::to_wstring(static_cast<uint32_t>(index));
}

} // namespace common
