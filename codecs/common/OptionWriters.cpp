//===- codecs/common/OptionWriters.cpp - Option values written or thrown --===//
#include "codecs/common/OptionWriters.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/StatusException.h"
#include "vrdx/StringEnum.h"

namespace common {

namespace {

void check(vrd::Status status, const std::wstring& key) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status, "cannot write option '" + util::toUTF8FromUTF16(key) + "'");
}

} // namespace

void writeStringOption(vrd::AttributeMapBuilder& options, const std::wstring& key, const std::wstring& value) {
  check(options.setString(key.c_str(), value.c_str()), key);
}

void writeBoolOption(vrd::AttributeMapBuilder& options, const std::wstring& key, bool value) {
  check(options.setBool(key.c_str(), value), key);
}

void writeIntOption(vrd::AttributeMapBuilder& options, const std::wstring& key, int32_t value) {
  check(options.setInt(key.c_str(), value), key);
}

void writeFloatOption(vrd::AttributeMapBuilder& options, const std::wstring& key, double value) {
  check(options.setFloat(key.c_str(), value), key);
}

void writeFloatArrayOption(vrd::AttributeMapBuilder& options, const std::wstring& key, const double* values,
                           size_t count) {
  check(options.setFloatArray(key.c_str(), values, count), key);
}

void writeEnumerantOption(vrd::AttributeMapBuilder& options, const std::wstring& key,
                          const vrdx::StringEnum& enumerants, int id) {
  writeStringOption(options, key, enumerants.getValueById(id));
}

} // namespace common
