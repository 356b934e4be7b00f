//===- codecs/shapebuffer/ShapeRecords.cpp - Polygon, polyline and point records ===//
#include "codecs/shapebuffer/ShapeRecords.h"

#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace shapebuffer {

namespace {

// Scaled model coordinates, three per point, and the first point of each part.
struct Gathered {
  // The size stays a multiple of three, because add() is the only writer and appends a whole
  // triple. Values keep the model's axis order here; the swap to record axes happens in recordX,
  // recordY and recordZ.
  std::vector<double> xyz;
  std::vector<int32_t> partStarts;

  // Must run before the part's first add(), since it stores the index of the point that comes
  // next. After a first part of 4 points xyz holds 12 doubles, so the second part starts at 12 / 3
  // = 4.
  void startPart() { partStarts.push_back(static_cast<int32_t>(xyz.size() / 3)); }
  void add(const vrdx::Mesh& mesh, uint32_t vertex, double scale) {
    // The cast widens the index before the pointer arithmetic, so 3 * vertex cannot wrap in 32
    // bits. The vertex index itself is not checked against the mesh.
    const double* v = mesh.getVertexCoords().data() + 3 * static_cast<size_t>(vertex);
    xyz.push_back(v[0] * scale);
    xyz.push_back(v[1] * scale);
    xyz.push_back(v[2] * scale);
  }
  size_t pointCount() const { return xyz.size() / 3; }
};

// Appends fields to a byte buffer back to back, with no padding between them. It keeps a
// reference, so the buffer must outlive the writer.
class Writer {
public:
  explicit Writer(Bytes& buffer) : mBuffer(buffer) {}
  // The argument's type alone decides the field width: an int32_t or uint32_t takes 4 bytes, a
  // double 8. The casts at the call sites are therefore part of the record layout. The copy goes
  // through memcpy because a double may land at an offset that is not a multiple of 8.
  template <typename T> void put(T value) {
    const size_t at = mBuffer.size();
    mBuffer.resize(at + sizeof(T));
    std::memcpy(mBuffer.data() + at, &value, sizeof(T));
  }

private:
  Bytes& mBuffer;
};

// Record x, y and height of point i of the model triples.
inline double recordX(const std::vector<double>& xyz, size_t i) {
  return xyz[3 * i];
}
// With recordX and recordZ this turns the model's upright y axis into the record's height: a
// stored triple (1, 5, 2) gives x = 1, y = -2 and height 5.
inline double recordY(const std::vector<double>& xyz, size_t i) {
  return -xyz[3 * i + 2];
}
inline double recordZ(const std::vector<double>& xyz, size_t i) {
  return xyz[3 * i + 1];
}

// Each range starts inverted, so the first point replaces both of its ends. The upper ends use
// -max() because min() of a double is the smallest positive normal value, not the most negative
// one. A box of no points stays inverted.
struct Box {
  double xmin = std::numeric_limits<double>::max(), ymin = std::numeric_limits<double>::max();
  double xmax = -std::numeric_limits<double>::max(), ymax = -std::numeric_limits<double>::max();
  double zmin = std::numeric_limits<double>::max(), zmax = -std::numeric_limits<double>::max();
};

// Works on record axes, so the negation is already included: model z values 2 and 7 give ymin = -7
// and ymax = -2.
Box computeBoundingBox(const std::vector<double>& xyz) {
  Box box;
  for (size_t i = 0; i < xyz.size() / 3; ++i) {
    box.xmin = std::min(box.xmin, recordX(xyz, i));
    box.xmax = std::max(box.xmax, recordX(xyz, i));
    box.ymin = std::min(box.ymin, recordY(xyz, i));
    box.ymax = std::max(box.ymax, recordY(xyz, i));
    box.zmin = std::min(box.zmin, recordZ(xyz, i));
    box.zmax = std::max(box.zmax, recordZ(xyz, i));
  }
  return box;
}

// Both minima come before both maxima. The height range is not part of this block;
// putPointsAndHeights writes it after the points.
void putBox(Writer& out, const Box& box) {
  out.put(box.xmin);
  out.put(box.ymin);
  out.put(box.xmax);
  out.put(box.ymax);
}

// Heights are kept apart from the x/y pairs: first all pairs, then the height range, then one
// height per point in the same order. That makes 24 bytes per point plus 16 for the range.
void putPointsAndHeights(Writer& out, const std::vector<double>& xyz, const Box& box) {
  const size_t count = xyz.size() / 3;
  for (size_t i = 0; i < count; ++i) {
    out.put(recordX(xyz, i));
    out.put(recordY(xyz, i));
  }
  out.put(box.zmin);
  out.put(box.zmax);
  for (size_t i = 0; i < count; ++i)
    out.put(recordZ(xyz, i));
}

// Polygon (19) and polyline (10) records share one layout.
void createPartsRecord(int32_t type, const Gathered& gathered, Bytes& buffer) {
  buffer.clear();
  // The 60 fixed bytes are the type (4), the box (32), the two counts (8) and the height range
  // (16). One closed triangle, with 1 part and 4 points, takes 60 + 4 + 96 = 160 bytes.
  buffer.reserve(60 + 4 * gathered.partStarts.size() + 24 * gathered.pointCount());
  Writer out(buffer);
  const Box box = computeBoundingBox(gathered.xyz);
  out.put(type);
  putBox(out, box);
  out.put(static_cast<int32_t>(gathered.partStarts.size()));
  out.put(static_cast<int32_t>(gathered.pointCount()));
  // Only starts are stored. A part ends where the next one starts, and the last one at the point
  // count written above.
  for (const int32_t start : gathered.partStarts)
    out.put(start);
  putPointsAndHeights(out, gathered.xyz, box);
}

void createMultiPointRecord(const std::vector<double>& xyz, Bytes& buffer) {
  buffer.clear();
  // Four bytes fewer than the fixed part of a parts record, because there is no part count: 4 + 32
  // + 4 + 16 = 56.
  buffer.reserve(56 + 24 * (xyz.size() / 3));
  Writer out(buffer);
  const Box box = computeBoundingBox(xyz);
  out.put(records::GENERAL_MULTIPOINT);
  putBox(out, box);
  out.put(static_cast<int32_t>(xyz.size() / 3));
  putPointsAndHeights(out, xyz, box);
}

// Needs at least one triple in xyz and reads only the first. Neither box nor count is written, so
// the record is 4 + 24 = 28 bytes.
void createPointRecord(const std::vector<double>& xyz, Bytes& buffer) {
  buffer.clear();
  Writer out(buffer);
  out.put(records::GENERAL_POINT);
  out.put(recordX(xyz, 0));
  out.put(recordY(xyz, 0));
  out.put(recordZ(xyz, 0));
}

// Last to first vertex, then the last again.
void gatherRing(const vrdx::Mesh& mesh, uint32_t face, double scale, Gathered& gathered) {
  const uint32_t n = mesh.getFaceVertexCount(face);
  const uint32_t* vertices = mesh.getFaceVertexIndices(face);
  gathered.startPart();
  // The test comes before the decrement, so k runs from n - 1 down to 0 without the unsigned
  // counter wrapping. A face a, b, c becomes c, b, a, and the line after the loop closes it with
  // c.
  for (uint32_t k = n; k-- > 0;)
    gathered.add(mesh, vertices[k], scale);
  gathered.add(mesh, vertices[n - 1], scale);
}

// Every face of exactly \p corners vertices as a part of its own, in order;
// \p columns (may be null) receives the count per mesh.
void gatherFacesOf(uint32_t corners, const Geometries& geometries, double scale, Gathered& gathered,
                   MeshCountColumns* columns) {
  for (const auto& geometry : geometries)
    for (const auto& meshPtr : geometry->getMeshes()) {
      const vrdx::Mesh& mesh = *meshPtr;
      int32_t count = 0;
      for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
        // Faces of any other size are skipped without a trace, so one mesh can feed the polygon,
        // polyline and point records in turn.
        if (mesh.getFaceVertexCount(f) != corners)
          continue;
        const uint32_t* vertices = mesh.getFaceVertexIndices(f);
        gathered.startPart();
        for (uint32_t k = 0; k < corners; ++k)
          gathered.add(mesh, vertices[k], scale);
        ++count;
      }
      // A mesh without a matching face still gets its row with count 0, which keeps names and
      // counts the same length.
      if (columns != nullptr) {
        columns->names.push_back(mesh.getName());
        columns->counts.push_back(count);
      }
    }
}

} // namespace

void writePolygons(const Geometries& geometries, double scale, Bytes& buffer, StatisticsList* stats) {
  Gathered gathered;
  MeshCountColumns columns;
  for (const auto& geometry : geometries)
    for (const auto& meshPtr : geometry->getMeshes()) {
      const vrdx::Mesh& mesh = *meshPtr;
      const uint32_t faceCount = mesh.getFaceCount();
      for (uint32_t f = 0; f < faceCount; ++f) {
        // A face with an encircling face is a hole. It is skipped here and written through its
        // outer face below, so that its ring follows the outer one and is not written twice.
        if (mesh.getFaceEncirclingFace(f) != -1)
          continue;
        // Only the outer ring depends on this test; the holes of a face with too few vertices are
        // still visited.
        if (mesh.getFaceVertexCount(f) > 2)
          gatherRing(mesh, f, scale, gathered);
        const uint32_t holeCount = mesh.getFaceHolesCount(f);
        const uint32_t* holes = mesh.getFaceHolesIndices(f);
        // Hole indices come from the mesh and are checked against faceCount before use. A null
        // index array ends the loop at once, whatever the count says.
        for (uint32_t h = 0; h < holeCount && holes != nullptr; ++h)
          if (holes[h] < faceCount && mesh.getFaceVertexCount(holes[h]) > 2)
            gatherRing(mesh, holes[h], scale, gathered);
      }
      // Counts all faces of the mesh, holes and faces too small for a ring included, so the figure
      // can differ from the number of parts written.
      if (stats != nullptr) {
        columns.names.push_back(mesh.getName());
        columns.counts.push_back(static_cast<int32_t>(faceCount));
      }
    }
  // Clearing drops whatever the caller's buffer held before, and keeps an inverted box from being
  // written for no points.
  if (gathered.partStarts.empty())
    buffer.clear();
  else
    createPartsRecord(records::POLYGON_Z, gathered, buffer);
  if (stats != nullptr)
    appendMeshCounts(*stats, columns, L"Total Polygons", L"Polygons");
}

void writePolylines(const Geometries& geometries, double scale, Bytes& buffer, StatisticsList* stats) {
  Gathered gathered;
  MeshCountColumns columns;
  // Without statistics the columns pointer is null and no mesh names are collected.
  gatherFacesOf(2, geometries, scale, gathered, stats != nullptr ? &columns : nullptr);
  if (gathered.partStarts.empty())
    buffer.clear();
  else
    createPartsRecord(records::POLYLINE_Z, gathered, buffer);
  if (stats != nullptr)
    appendMeshCounts(*stats, columns, L"Total Polylines", L"Polylines");
}

void writePoints(const Geometries& geometries, double scale, Bytes& buffer, StatisticsList* stats) {
  Gathered gathered;
  MeshCountColumns columns;
  gatherFacesOf(1, geometries, scale, gathered, stats != nullptr ? &columns : nullptr);
  // The form of the record depends on the total over all geometries, not on a count per mesh. The
  // part starts that gatherFacesOf collected are not used for points.
  if (gathered.pointCount() >= 2)
    createMultiPointRecord(gathered.xyz, buffer);
  else if (gathered.pointCount() == 1)
    createPointRecord(gathered.xyz, buffer);
  else
    buffer.clear();
  if (stats != nullptr)
    appendMeshCounts(*stats, columns, L"Total Points", L"Points");
}

} // namespace shapebuffer
