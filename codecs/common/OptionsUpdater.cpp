//===- codecs/common/OptionsUpdater.cpp - Option validators' write-back ---===//
#include "codecs/common/OptionsUpdater.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"

namespace common {

// Moves typed option values from a read-only attribute map through handles into a builder. Each
// option method first checks key and type with holds, then copies the value into a handle that
// refers back to this updater. When the handle is destroyed, it calls the restore overload for its
// value type, which passes the copy to the matching builder setter. Reads use mValues and writes
// use mBuilder, so with two handles on one key the handle destroyed last writes last.
OptionsUpdater::OptionsUpdater(const vrd::AttributeMap& values, vrd::AttributeMapBuilder& builder)
    : mValues(values), mBuilder(builder) {}

OptionsUpdater::~OptionsUpdater() = default;

// The type must match exactly, with no conversion: an int value asked for through floatOption
// yields null. The key test comes first and short-circuits the type query.
bool OptionsUpdater::holds(const std::wstring& key, vrd::Attributable::PrimitiveType type) const {
  return mValues.hasKey(key.c_str()) && mValues.getType(key.c_str()) == type;
}

std::unique_ptr<OptionsUpdater::StringHandle> OptionsUpdater::stringOption(const std::wstring& key) {
  if (!holds(key, vrd::Attributable::PT_STRING))
    return nullptr;
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* value = mValues.getString(key.c_str(), &status);
  // Constructing a std::wstring from a null pointer is undefined, so a failed or null read becomes
  // an empty string.
  std::wstring copy = status == vrd::STATUS_OK && value != nullptr ? std::wstring(value) : std::wstring();
  return std::make_unique<StringHandle>(*this, key, std::move(copy));
}

std::unique_ptr<OptionsUpdater::IntHandle> OptionsUpdater::intOption(const std::wstring& key) {
  if (!holds(key, vrd::Attributable::PT_INT))
    return nullptr;
  return std::make_unique<IntHandle>(*this, key, mValues.getInt(key.c_str()));
}

std::unique_ptr<OptionsUpdater::FloatHandle> OptionsUpdater::floatOption(const std::wstring& key) {
  if (!holds(key, vrd::Attributable::PT_FLOAT))
    return nullptr;
  return std::make_unique<FloatHandle>(*this, key, mValues.getFloat(key.c_str()));
}

std::unique_ptr<OptionsUpdater::BoolHandle> OptionsUpdater::boolOption(const std::wstring& key) {
  if (!holds(key, vrd::Attributable::PT_BOOL))
    return nullptr;
  return std::make_unique<BoolHandle>(*this, key, mValues.getBool(key.c_str()));
}

std::unique_ptr<OptionsUpdater::IntArrayHandle> OptionsUpdater::intArrayOption(const std::wstring& key) {
  if (!holds(key, vrd::Attributable::PT_INT_ARRAY))
    return nullptr;
  size_t count = 0;
  const int32_t* values = mValues.getIntArray(key.c_str(), &count);
  std::vector<int32_t> copy;
  // A null array leaves the copy empty, and count is not used then.
  if (values != nullptr)
    copy.assign(values, values + count);
  return std::make_unique<IntArrayHandle>(*this, key, std::move(copy));
}

// A handle writes back from its destructor: the setters answer a status and
// never throw, and a failed write leaves the builder as it was.
void OptionsUpdater::restoreStringOption(const std::wstring& key, const std::wstring& value) {
  (void)mBuilder.setString(key.c_str(), value.c_str());
}

void OptionsUpdater::restore(const std::wstring& key, int32_t value) {
  (void)mBuilder.setInt(key.c_str(), value);
}

void OptionsUpdater::restore(const std::wstring& key, double value) {
  (void)mBuilder.setFloat(key.c_str(), value);
}

// Handle<bool> matches this overload exactly, so a flag is not promoted to int and stored through
// setInt.
void OptionsUpdater::restore(const std::wstring& key, bool value) {
  (void)mBuilder.setBool(key.c_str(), value);
}

void OptionsUpdater::restore(const std::wstring& key, const std::vector<int32_t>& value) {
  (void)mBuilder.setIntArray(key.c_str(), value.data(), value.size());
}

} // namespace common
