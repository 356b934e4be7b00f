//===- core/attributes/AttributeMapImpl.h - The core's attribute maps -----===//
#ifndef VRD_CORE_ATTRIBUTES_ATTRIBUTEMAPIMPL_H
#define VRD_CORE_ATTRIBUTES_ATTRIBUTEMAPIMPL_H

#include "core/attributes/AttributablePayload.h"

#include "vrd/Attributable.h"
#include "vrd/AttributeMap.h"
#include "vrd/Status.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>

namespace vrd {

/// The core's attribute map: a read-only shell over an owned store. Every
/// map that the core's builder makes, also for plug-ins, is of this class, so
/// a dynamic_cast to it tells the core's maps from foreign implementations.
/// Handed out as a raw pointer and released with destroy().
class AttributeMapImpl : public vrd::AttributeMap {
public:
  /// Takes over \p payload (not null); it must not be written any more.
  explicit AttributeMapImpl(std::unique_ptr<AttributablePayload> payload);

  /// The store, for copies and merges into builders.
  const AttributablePayload& payload() const { return *mPayload; }

  // Each passes to the store's host read view unchanged.
  const wchar_t* const* getKeys(size_t* count, Status* stat = nullptr) const override;
  bool hasKey(const wchar_t* key, Status* stat = nullptr) const override;
  PrimitiveType getType(const wchar_t* key, Status* stat = nullptr) const override;
  bool getBool(const wchar_t* key, Status* stat = nullptr) const override;
  int32_t getInt(const wchar_t* key, Status* stat = nullptr) const override;
  double getFloat(const wchar_t* key, Status* stat = nullptr) const override;
  const wchar_t* getString(const wchar_t* key, Status* stat = nullptr) const override;
  const bool* getBoolArray(const wchar_t* key, size_t* count = nullptr, Status* stat = nullptr) const override;
  const int32_t* getIntArray(const wchar_t* key, size_t* count = nullptr, Status* stat = nullptr) const override;
  const double* getFloatArray(const wchar_t* key, size_t* count = nullptr, Status* stat = nullptr) const override;
  const wchar_t* const* getStringArray(const wchar_t* key, size_t* count = nullptr,
                                       Status* stat = nullptr) const override;

  /// "<attributable>", one attribute element per key, "\n</attributable>",
  /// under the string-buffer rule (26 when the buffer is short).
  char* toXML(char* result, size_t* resultSize, Status* stat = nullptr) const override;

protected:
  ~AttributeMapImpl() override;

private:
  std::unique_ptr<AttributablePayload> mPayload;
};

/// Writes "<attributable>", then for each key of \p attributes' host getKeys,
/// in key order, the attribute element of its type (one per line after a
/// tab; keys of the blind-data types are skipped), then "\n</attributable>".
/// Answers \p os.
std::ostream& writeAttributableXML(std::ostream& os, const vrd::Attributable& attributes);

} // namespace vrd

#endif // VRD_CORE_ATTRIBUTES_ATTRIBUTEMAPIMPL_H
