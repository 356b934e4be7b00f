//===- core/derivation/EnvironmentMaps.cpp - Building the settings --------===//
#include "core/derivation/EnvironmentMaps.h"

#include "vrdx/LogFwd.h"

#include <cwchar>

namespace {

// One row ties a setting's full key to its default and to the record member that receives it. The
// same table first seeds the map of its type and later steers the copy into the record, so a
// setting without a row cannot be overridden. The defaults here also win over the member
// initializers of the record, because makeSettings overwrites every member that has a row.
template <typename T> struct Default {
  const wchar_t* key; // null ends the table
  T value;
  T EnvironmentSettings::*field;
};

using S = EnvironmentSettings;

// In the order of the settings record; a table ends at the entry with no key.
const Default<bool> kBoolDefaults[] = {{L"/srlenv/generateTrimPlanes", true, &S::generateTrimPlanes},
                                       {L"/srlenv/srlTrace", false, &S::srlTrace},
                                       {L"/srlenv/occlInterDebug", false, &S::occlInterDebug},
                                       {L"/srlenv/occlDisableIntra", false, &S::occlDisableIntra},
                                       {L"/srlenv/occlDisableInter", false, &S::occlDisableInter},
                                       {L"/srlenv/printShapeTreeDimsDebug", false, &S::printShapeTreeDimsDebug},
                                       {nullptr, false, nullptr}};
// The table a key stands in fixes the type it accepts. isGeometryCleanup is an int here, so a bool
// attribute with that key is logged as unknown and the value stays 1.
const Default<int32_t> kIntDefaults[] = {{L"/srlenv/maxDerivationDepth", 1024, &S::maxDerivationDepth},
                                         {L"/srlenv/maxDerivationWidth", 100000, &S::maxDerivationWidth},
                                         {L"/srlenv/maxFuncCallDepth", 1024, &S::maxFuncCallDepth},
                                         {L"/srlenv/floatCheck", 2, &S::floatCheck},
                                         {L"/srlenv/maxArraySize", 100000, &S::maxArraySize},
                                         {L"/srlenv/isGeometryCleanup", 1, &S::isGeometryCleanup},
                                         {nullptr, 0, nullptr}};
// Widening 0.001f gives about 0.00100000005, so the value does not compare equal to the double
// literal 0.001.
const Default<double> kFloatDefaults[] = {{L"/srlenv/trimPlanesComputeSize", 100.0, &S::trimPlanesComputeSize},
                                          {L"/srlenv/touchesMaxDist", static_cast<double>(0.001f), &S::touchesMaxDist},
                                          {nullptr, 0.0, nullptr}};

// emplace leaves a key that is already present alone, so this sets defaults in an empty map but
// would not reset changed values.
template <typename T> void fill(std::unordered_map<std::wstring, T>& map, const Default<T>* table) {
  for (; table->key != nullptr; ++table)
    map.emplace(table->key, table->value);
}

// at() would throw for a missing key. That cannot happen as long as fillDefaults and makeSettings
// use the same table for a map, since entries are never erased.
template <typename T>
void copyInto(EnvironmentSettings& settings, const std::unordered_map<std::wstring, T>& map, const Default<T>* table) {
  for (; table->key != nullptr; ++table)
    settings.*(table->field) = map.at(table->key);
}

template <typename T>
void set(std::unordered_map<std::wstring, T>& map, const std::wstring& key, T value, const char* message) {
  // A lookup with operator[] would add the unknown key; find keeps the key set exactly that of the
  // table.
  const auto it = map.find(key);
  if (it == map.end()) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>(message) % key;
    return;
  }
  it->second = value;
}

} // namespace

EnvironmentMaps::EnvironmentMaps() {
  fillDefaults();
}

void EnvironmentMaps::fillDefaults() {
  fill(mBools, kBoolDefaults);
  fill(mInts, kIntDefaults);
  fill(mFloats, kFloatDefaults);
}

void EnvironmentMaps::setBool(const std::wstring& key, bool value) {
  set(mBools, key, value, "SRL Environment bool attribute '%ls' undefined, ignoring.");
}

void EnvironmentMaps::setInt(const std::wstring& key, int32_t value) {
  set(mInts, key, value, "SRL Environment int attribute '%ls' undefined, ignoring.");
}

void EnvironmentMaps::setFloat(const std::wstring& key, double value) {
  set(mFloats, key, value, "SRL Environment float attribute '%ls' undefined, ignoring.");
}

void EnvironmentMaps::applyAttribute(const vrd::Attributable& attributes, const wchar_t* key) {
  // The comparison is case-sensitive and includes the closing slash, so "/srlenvX" is passed over
  // without a message.
  if (std::wcsncmp(key, PREFIX, std::wcslen(PREFIX)) != 0)
    return;
  // The attribute's own type picks the map, with no conversion. "/srlenv/maxDerivationDepth" given
  // as the float 50.0 goes to setFloat, is not found there and is logged, and the depth stays
  // 1024. Attributes of other types are dropped silently.
  switch (attributes.getType(key)) {
  case vrd::Attributable::PT_BOOL: setBool(key, attributes.getBool(key)); break;
  case vrd::Attributable::PT_INT: setInt(key, attributes.getInt(key)); break;
  case vrd::Attributable::PT_FLOAT: setFloat(key, attributes.getFloat(key)); break;
  default: break;
  }
}

// The record is a copy, so later set calls on the maps do not reach it.
std::unique_ptr<EnvironmentSettings> EnvironmentMaps::makeSettings() const {
  auto settings = std::make_unique<EnvironmentSettings>();
  copyInto(*settings, mBools, kBoolDefaults);
  copyInto(*settings, mInts, kIntDefaults);
  copyInto(*settings, mFloats, kFloatDefaults);
  return settings;
}

std::unique_ptr<EnvironmentSettings> makeEnvironmentSettings(const vrd::Attributable& attributes) {
  EnvironmentMaps maps;
  size_t count = 0;
  const wchar_t* const* keys = attributes.getKeys(&count);
  for (size_t i = 0; i < count; ++i)
    maps.applyAttribute(attributes, keys[i]);
  return maps.makeSettings();
}
