//===- codecs/shapebuffer/RecordStatistics.h - Statistics maps of a record ===//
//
// Each record buffer may carry statistics maps for the host's logStats, made
// only when the encoder's "writeLog" is on: callers pass a null list then.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_SHAPEBUFFER_RECORDSTATISTICS_H
#define VRD_CODECS_SHAPEBUFFER_RECORDSTATISTICS_H

#include "vrd/AttributeMap.h"
#include "vrd/ContentType.h"
#include "vrdx/VRDUtils.h"

#include <cstdint>
#include <string>
#include <vector>

namespace shapebuffer {

/// One statistics map and the content type it is logged with.
struct Statistics {
  vrd::ContentType type;
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map;
};
using StatisticsList = std::vector<Statistics>;

/// The columns every geometry statistics map has: per mesh its name and a
/// count, with the totals.
struct MeshCountColumns {
  std::vector<std::wstring> names;
  std::vector<int32_t> counts;
};

/// The texts of \p texts as C strings, valid while \p texts is.
std::vector<const wchar_t*> cStrings(const std::vector<std::wstring>& texts);

/// Appends a geometry map (content type 1): "Total Meshes", \p totalKey (sum
/// of the counts), "Name" and \p countKey. Throws vrdx::StatusException when
/// a value cannot be written.
/// With \p materialNames, also "Material" (one per mesh).
void appendMeshCounts(StatisticsList& list, const MeshCountColumns& columns, const wchar_t* totalKey,
                      const wchar_t* countKey, const std::vector<std::wstring>* materialNames = nullptr);

/// A byte buffer that a record is written into.
using Bytes = std::vector<uint8_t>;

} // namespace shapebuffer

#endif // VRD_CODECS_SHAPEBUFFER_RECORDSTATISTICS_H
