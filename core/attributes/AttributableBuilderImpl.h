//===- core/attributes/AttributableBuilderImpl.h - Attribute map builder --===//
#ifndef VRD_CORE_ATTRIBUTES_ATTRIBUTABLEBUILDERIMPL_H
#define VRD_CORE_ATTRIBUTES_ATTRIBUTABLEBUILDERIMPL_H

#include "core/attributes/AttributablePayload.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Status.h"
#include "vrdx/Attributable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrd {

/// The core's attribute map builder: a write-only shell over an owned store.
/// Used by one thread. Handed out as a raw pointer and released with
/// destroy(). Maps it makes own stores of their own.
class AttributableBuilderImpl : public vrd::AttributeMapBuilder {
public:
  /// A builder with an empty store.
  AttributableBuilderImpl();
  /// A builder over \p payload (not null).
  explicit AttributableBuilderImpl(std::unique_ptr<AttributablePayload> payload);

  // Each passes to the store's host write view unchanged.
  [[nodiscard]] Status setBool(const wchar_t* key, bool value) override;
  [[nodiscard]] Status setInt(const wchar_t* key, int32_t value) override;
  [[nodiscard]] Status setFloat(const wchar_t* key, double value) override;
  [[nodiscard]] Status setString(const wchar_t* key, const wchar_t* value) override;
  [[nodiscard]] Status setBoolArray(const wchar_t* key, const bool* values, size_t count) override;
  [[nodiscard]] Status setIntArray(const wchar_t* key, const int32_t* values, size_t count) override;
  [[nodiscard]] Status setFloatArray(const wchar_t* key, const double* values, size_t count) override;
  [[nodiscard]] Status setStringArray(const wchar_t* key, const wchar_t* const* values, size_t count) override;

  const AttributeMap* createAttributeMapAndReset(Status* stat = nullptr) override;
  const AttributeMap* createAttributeMap(Status* stat = nullptr) const override;
  /// Empties the builder, then copies a map of the core's own class; any
  /// other map, or null, is logged at fatal level and answers 30.
  void resetFromAttributeMap(const AttributeMap* map, Status* stat = nullptr) override;
  /// Merges a map of the core's own class (AttributablePayload::mergeFrom);
  /// any other map, or null, is logged at fatal level, answers 30 and
  /// changes nothing.
  void mergeFromAttributeMap(const AttributeMap* map, bool replaceTypes, Status* stat = nullptr) override;

  /// "<AttributeMapBuilder>", the XML of a map holding a copy of the store,
  /// "</AttributeMapBuilder>", under the string-buffer rule except that the
  /// status is 0 also when the text was cut: compare the size returned.
  char* toXML(char* result, size_t* resultSize, Status* stat = nullptr) const override;

  /// A new map owned by the caller (release with destroy()) holding the
  /// values of \p source. Each key, in the source's key order, is stored
  /// without the first of \p stripPrefixes that begins it and is shorter than
  /// it; failing that, a key begun by one of \p dropPrefixes shorter than it
  /// is left out; other keys are kept as they are. Values keep their types;
  /// bools become true for the byte 1 only. A value that cannot be stored
  /// (its key, after stripping, already holds another type) is skipped.
  /// Throws std::runtime_error "atttribute '<key>' has type <n> - not
  /// supported" for a key of a type other than string, float, bool, int and
  /// their arrays; exceptions of the source's getters pass.
  static AttributeMap* createAttributeMapFrom(const vrdx::Attributable& source,
                                              const std::vector<std::wstring>& stripPrefixes,
                                              const std::vector<std::wstring>& dropPrefixes);

protected:
  ~AttributableBuilderImpl() override;

private:
  std::unique_ptr<AttributablePayload> mPayload;
};

} // namespace vrd

#endif // VRD_CORE_ATTRIBUTES_ATTRIBUTABLEBUILDERIMPL_H
