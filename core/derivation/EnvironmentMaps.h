//===- core/derivation/EnvironmentMaps.h - Building the settings ----------===//
#ifndef VRD_CORE_DERIVATION_ENVIRONMENTMAPS_H
#define VRD_CORE_DERIVATION_ENVIRONMENTMAPS_H

#include "core/derivation/EnvironmentSettings.h"

#include "vrd/Attributable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

/// The settings by full key ("/srlenv/maxDerivationDepth"), one map per
/// type, used only while a derivation context builds its EnvironmentSettings.
/// A key is a setting only in the map of its own type: an int setting given
/// as a float is an unknown float setting.
class EnvironmentMaps {
public:
  /// The prefix of every setting's key.
  static constexpr const wchar_t* PREFIX = L"/srlenv/";

  /// Maps holding the defaults.
  EnvironmentMaps();

  /// Replace a known setting's value; an unknown key is logged at error level
  /// ("SRL Environment bool attribute '<key>' undefined, ignoring.") and
  /// changes nothing.
  void setBool(const std::wstring& key, bool value);
  void setInt(const std::wstring& key, int32_t value);
  void setFloat(const std::wstring& key, double value);

  /// Applies attribute \p key of \p attributes when it is a bool, int or float
  /// whose key starts with PREFIX; other keys are left to the caller.
  void applyAttribute(const vrd::Attributable& attributes, const wchar_t* key);

  /// A new record of the current values.
  std::unique_ptr<EnvironmentSettings> makeSettings() const;

private:
  void fillDefaults();

  std::unordered_map<std::wstring, bool> mBools;
  std::unordered_map<std::wstring, int32_t> mInts;
  std::unordered_map<std::wstring, double> mFloats;
};

/// The settings of an initial shape with the attributes \p attributes: the
/// defaults, with every "/srlenv/" bool, int and float attribute applied in
/// the map's key order.
std::unique_ptr<EnvironmentSettings> makeEnvironmentSettings(const vrd::Attributable& attributes);

#endif // VRD_CORE_DERIVATION_ENVIRONMENTMAPS_H
