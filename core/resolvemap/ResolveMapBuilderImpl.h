//===- core/resolvemap/ResolveMapBuilderImpl.h - The core's map builder ---===//
#ifndef VRD_CORE_RESOLVEMAP_RESOLVEMAPBUILDERIMPL_H
#define VRD_CORE_RESOLVEMAP_RESOLVEMAPBUILDERIMPL_H

#include "core/resolvemap/ResolveMapImpl.h"
#include "vrd/ResolveMapBuilder.h"

#include <string>

namespace vrd {

/// The core's resolve-map builder: an entry table and a downstream map (not
/// owned). Not guarded: one thread at a time.
class ResolveMapBuilderImpl final : public ResolveMapBuilder {
public:
  ResolveMapBuilderImpl() = default;
  /// Starts from a copy of \p entries over \p downstream (may be null).
  ResolveMapBuilderImpl(vrdx::ResolveMapEntries entries, const ResolveMap* downstream);
  ~ResolveMapBuilderImpl() override;

  char* toXML(char* result, size_t* resultSize, Status* stat = nullptr) const override;
  const ResolveMap* createResolveMap(Status* stat = nullptr) const override;
  const ResolveMap* createResolveMapAndReset(Status* stat = nullptr) override;
  [[nodiscard]] Status addEntry(const wchar_t* key, const wchar_t* value, bool plainEntry) override;
  [[nodiscard]] Status setDownstreamResolveMap(const ResolveMap* map) override;

  /// A new map over \p entries and \p downstream; null with status 1 (nothing
  /// logged) when \p downstream is not a map of the core.
  static const vrdx::ResolveMapImpl* createResolveMapInternal(vrdx::ResolveMapEntries entries,
                                                              const ResolveMap* downstream, Status* stat);

  /// The file extension of an entry value: the URI's when the value is a
  /// valid URI that has one, else the last "."-part of the text's last "/"
  /// segment before any "?" or "#"; A-Z lower-cased; empty when there is none.
  static std::wstring entryValueExtension(const std::wstring& value);

private:
  Status addNestedEntries(const std::wstring& key, const std::wstring& value);

  vrdx::ResolveMapEntries mEntries;
  const ResolveMap* mDownstream = nullptr;
};

} // namespace vrd

#endif // VRD_CORE_RESOLVEMAP_RESOLVEMAPBUILDERIMPL_H
