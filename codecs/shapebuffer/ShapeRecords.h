//===- codecs/shapebuffer/ShapeRecords.h - Polygon, polyline and point records ===//
//
// The simple shape records of a feature or an initial shape, serialised
// little-endian straight into a byte buffer. Like every shape record they
// lie on the model's x/z plane: a model point (x, y, z), multiplied by the
// scale, is written as (x, -z) with height y. No normals, texture
// coordinates or materials.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_SHAPEBUFFER_SHAPERECORDS_H
#define VRD_CODECS_SHAPEBUFFER_SHAPERECORDS_H

#include "codecs/shapebuffer/RecordStatistics.h"

#include <memory>
#include <vector>

namespace vrdx {
class Geometry;
}

namespace shapebuffer {

using Geometries = std::vector<std::shared_ptr<vrdx::Geometry>>;

namespace records {
constexpr int32_t POLYLINE_Z = 10;
constexpr int32_t POLYGON_Z = 19;
constexpr uint32_t GENERAL_POINT = 0x80000034u;
constexpr uint32_t GENERAL_MULTIPOINT = 0x80000035u;
} // namespace records

/// Every face that is no hole and every hole of it (each with more than two
/// vertices) as a closed ring in reverse order: a polygon record (type 19),
/// or an empty buffer when there is none. \p stats (may be null) receives
/// the face counts per mesh.
void writePolygons(const Geometries& geometries, double scale, Bytes& buffer, StatisticsList* stats);
/// Every two-vertex face as a part: a polyline record (type 10) or nothing.
void writePolylines(const Geometries& geometries, double scale, Bytes& buffer, StatisticsList* stats);
/// Every one-vertex face: a point record for one, a multipoint record for
/// more, nothing for none.
void writePoints(const Geometries& geometries, double scale, Bytes& buffer, StatisticsList* stats);

} // namespace shapebuffer

#endif // VRD_CODECS_SHAPEBUFFER_SHAPERECORDS_H
