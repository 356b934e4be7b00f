//===- util/poly2d/InputSpaceVertices.h - Vertex attributes of the split -===//
//
// The edge graph knows only positions in its own space; every attribute of the
// input vertices lives here, one element per vertex and one column per column
// id of the input polygons. Vertices created by cuts are queued as
// interpolations between two vertices and materialised column by column in one
// pass, so each column is resized and dispatched on once per cut.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_INPUTSPACEVERTICES_H
#define UTIL_POLY2D_INPUTSPACEVERTICES_H

#include "util/poly2d/Polygon.h"
#include "util/poly2d/PropertyDataSet.h"
#include "util/poly2d/PropertyDataVector.h"
#include "util/poly2d/Selection.h"

namespace util {
namespace poly2d {

/// Where an input vertex came from; kNone in a field means unknown.
struct MultiPolygonVertexIdentifier {
  uint32_t polygon;
  uint32_t ring;
  uint32_t vertex;
};

class InputSpaceVertices {
public:
  struct InterpolatedVertexDesc {
    uint32_t from;
    uint32_t to;
    double t;
  };

  static constexpr uint32_t kInputVertexIdId = 10000;
  static constexpr uint32_t kInterpolationDescId = 10001;

  InputSpaceVertices();
  InputSpaceVertices(const InputSpaceVertices&) = delete;
  InputSpaceVertices& operator=(const InputSpaceVertices&) = delete;

  size_t vertexCount() const { return mVertices.elementCount(); }

  /// Registers a column like each of \p points' (before any vertex exists).
  /// False when an id is present with another column type.
  bool addColumnsFrom(const PropertyDataSet& points) { return mVertices.addColumnsFrom(points); }

  /// Appends the points of ring \p ringIndex of \p polygon as vertices named
  /// (polygonIndex, ringIndex, k). Only columns of the same id and class are
  /// copied; the others grow with their defaults. Answers the first new vertex.
  uint32_t appendRing(const Polygon& polygon, uint32_t polygonIndex, uint32_t ringIndex);

  /// Queues a vertex at \p t between \p from and \p to and answers the number
  /// it will have after the next materialize.
  uint32_t addInterpolated(uint32_t from, uint32_t to, double t);

  /// Turns every queued interpolation into a vertex.
  void materialize();

  PropertyDataSet mVertices;
  PropertyDataSet mInterpolations;
  size_t mMaterialized = 0;
  PropertyDataVector<MultiPolygonVertexIdentifier> mInputVertexId;
  PropertyDataVector<InterpolatedVertexDesc> mInterpolationDesc;
};

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_INPUTSPACEVERTICES_H
