//===- codecs/shapebuffer/RecordStatistics.cpp - Statistics maps of a record ===//
#include "codecs/shapebuffer/RecordStatistics.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrdx/StatusException.h"

namespace shapebuffer {

// Turns per-mesh names and counts into one attribute map with totals and appends it to a
// statistics list. The status of each setter goes through the check below, so the first value that
// cannot be written throws before the map is made and the list stays as it was. Strings are handed
// over as pointers into the caller's texts, so those texts must live until the setters have run.
static void check(vrd::Status status) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status, "cannot write a statistics value");
}

std::vector<const wchar_t*> cStrings(const std::vector<std::wstring>& texts) {
  std::vector<const wchar_t*> out;
  out.reserve(texts.size());
  for (const std::wstring& text : texts)
    out.push_back(text.c_str());
  return out;
}

void appendMeshCounts(StatisticsList& list, const MeshCountColumns& columns, const wchar_t* totalKey,
                      const wchar_t* countKey, const std::vector<std::wstring>* materialNames) {
  // Counts {2, 3, 1} give a total of 6; empty columns give 0 here and for the number of meshes.
  int32_t total = 0;
  for (const int32_t count : columns.counts)
    total += count;
  const std::vector<const wchar_t*> names = cStrings(columns.names);
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  check(builder->setInt(L"Total Meshes", static_cast<int32_t>(columns.names.size())));
  check(builder->setInt(totalKey, total));
  check(builder->setStringArray(L"Name", names.data(), names.size()));
  check(builder->setIntArray(countKey, columns.counts.data(), columns.counts.size()));
  if (materialNames != nullptr) {
    const std::vector<const wchar_t*> materials = cStrings(*materialNames);
    check(builder->setStringArray(L"Material", materials.data(), materials.size()));
  }
  list.push_back({vrd::CT_GEOMETRY, vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>(builder->createAttributeMap())});
}

} // namespace shapebuffer
