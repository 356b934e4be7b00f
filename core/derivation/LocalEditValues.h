//===- core/derivation/LocalEditValues.h - Attribute values of one local edit ===//
#ifndef VRD_CORE_DERIVATION_LOCALEDITVALUES_H
#define VRD_CORE_DERIVATION_LOCALEDITVALUES_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// The attribute values that the host's local edits set at one place of the
/// derivation, each list in the order the edits were decoded. Applied bool
/// edits first, then float, then string edits.
struct LocalEditValues {
  std::vector<std::pair<std::wstring, double>> mFloatEdits;
  std::vector<std::pair<std::wstring, uint8_t>> mBoolEdits;
  std::vector<std::pair<std::wstring, std::wstring>> mStringEdits;
};

#endif // VRD_CORE_DERIVATION_LOCALEDITVALUES_H
