//===- codecs/obj/OBJWriter.h - OBJ text of finalized instances -----------===//
#ifndef VRD_CODECS_OBJ_OBJWRITER_H
#define VRD_CODECS_OBJ_OBJWRITER_H

#include "codecs/common/OutputPrecision.h"

#include "vrdx/EncodePreparator.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace obj {

/// What the mesh blocks of an OBJ file contain.
struct OBJTextSettings {
  /// "usemtl" lines.
  bool includeMaterials = true;
  /// "vt" lines and uv indices from uv set 0.
  bool writeUVs = true;
  common::OutputPrecision vertexPrecision = common::computeOutputPrecision(0.001);
  common::OutputPrecision normalPrecision = common::computeOutputPrecision(0.001);
  common::OutputPrecision uvPrecision = common::computeOutputPrecision(0.0001);
};

/// The group and material names of one mesh (material empty without
/// materials).
struct OBJMeshNames {
  std::wstring group;
  std::wstring material;
};

/// Names mesh \p meshIndex of \p instance; called once per mesh, in write
/// order.
using OBJMeshNamer = std::function<void(const vrdx::EncodePreparator::FinalizedInstance& instance, size_t meshIndex,
                                        OBJMeshNames& names)>;

/// What one file holds, for the statistics of its write log.
struct OBJFileStatistics {
  int64_t totalPolygons = 0;
  std::vector<std::wstring> meshNames;
  std::vector<int32_t> polygons;
  std::vector<std::wstring> materials;
};

/// \p value rounded to multiples of the precision's step (nearest, ties to
/// even) in fixed notation with its digits, into \p text (at least 400
/// characters); values closer to 0 than one step are "0", never "-0". The
/// end of the text.
char* formatFixed(double value, const common::OutputPrecision& precision, char* text, char* end);

/// "Www Mmm dd hh:mm:ss yyyy" of \p time in local time, English names, day
/// padded with a blank.
std::wstring formatCreationDate(std::time_t time);

/// The header: "# created with", "# creation date:" and, when
/// \p mtlBaseName is not null, the "mtllib" line.
void writeOBJHeader(std::wostream& out, const std::wstring& applicationString, const std::wstring& creationDate,
                    const std::wstring* mtlBaseName);

/// Writes every mesh of every instance in order: vertices, normals, uv set 0,
/// group, material and faces, with indices running on across the meshes
/// from 1. Fills \p statistics when it is not null.
void writeOBJMeshes(std::wostream& out, const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances,
                    const OBJTextSettings& settings, const OBJMeshNamer& namer, OBJFileStatistics* statistics);

} // namespace obj

#endif // VRD_CODECS_OBJ_OBJWRITER_H
