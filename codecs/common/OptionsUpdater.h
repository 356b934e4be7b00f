//===- codecs/common/OptionsUpdater.h - Option validators' write-back -----===//
#ifndef VRD_CODECS_COMMON_OPTIONSUPDATER_H
#define VRD_CODECS_COMMON_OPTIONSUPDATER_H

#include "vrd/Attributable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
class AttributeMapBuilder;
} // namespace vrd

namespace common {

/// Lets an option validator correct option values: a handle holds a copy of
/// one value, and when the handle ends the copy is written to the builder,
/// changed or not, also when the validator leaves by an exception. A key
/// that is absent or of another type gives no handle and nothing is written.
/// Both maps must outlive the updater and its handles.
class OptionsUpdater {
public:
  template <typename T> class Handle {
  public:
    Handle(OptionsUpdater& updater, std::wstring key, T value)
        : mUpdater(updater), mKey(std::move(key)), mValue(std::move(value)) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { mUpdater.restore(mKey, mValue); }

    T& value() { return mValue; }
    const std::wstring& key() const { return mKey; }

  private:
    OptionsUpdater& mUpdater;
    std::wstring mKey;
    T mValue;
  };
  using StringHandle = Handle<std::wstring>;
  using IntHandle = Handle<int32_t>;
  using FloatHandle = Handle<double>;
  using BoolHandle = Handle<bool>;
  using IntArrayHandle = Handle<std::vector<int32_t>>;

  OptionsUpdater(const vrd::AttributeMap& values, vrd::AttributeMapBuilder& builder);
  OptionsUpdater(const OptionsUpdater&) = delete;
  OptionsUpdater& operator=(const OptionsUpdater&) = delete;
  virtual ~OptionsUpdater();

  /// A handle of the value under \p key, or null when the values do not hold
  /// the key with that type.
  std::unique_ptr<StringHandle> stringOption(const std::wstring& key);
  std::unique_ptr<IntHandle> intOption(const std::wstring& key);
  std::unique_ptr<FloatHandle> floatOption(const std::wstring& key);
  std::unique_ptr<BoolHandle> boolOption(const std::wstring& key);
  std::unique_ptr<IntArrayHandle> intArrayOption(const std::wstring& key);

  /// Writes \p value under \p key with the builder's setter of its type.
  void restoreStringOption(const std::wstring& key, const std::wstring& value);

private:
  bool holds(const std::wstring& key, vrd::Attributable::PrimitiveType type) const;
  void restore(const std::wstring& key, const std::wstring& value) { restoreStringOption(key, value); }
  void restore(const std::wstring& key, int32_t value);
  void restore(const std::wstring& key, double value);
  void restore(const std::wstring& key, bool value);
  void restore(const std::wstring& key, const std::vector<int32_t>& value);

  const vrd::AttributeMap& mValues;
  vrd::AttributeMapBuilder& mBuilder;
};

} // namespace common

#endif // VRD_CODECS_COMMON_OPTIONSUPDATER_H
