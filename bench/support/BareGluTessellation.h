//===- bench/support/BareGluTessellation.h - The floor of triangulation ---===//
//
// A bare loop of GLU tessellation calls over contours, collecting only the
// vertex records it reports: what any triangulation over the tessellator
// costs at the least. Triangulation benchmarks measure against it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_BENCH_SUPPORT_BAREGLUTESSELLATION_H
#define VRD_BENCH_SUPPORT_BAREGLUTESSELLATION_H

#include "bench/mesh/TriangulationInputs.h"

#include <GL/glu.h>

#include <vector>

namespace vrdbench {

/// One tessellator with the two callbacks of the floor.
class BareGluTessellator {
public:
  BareGluTessellator() : mTess(gluNewTess()) {
    gluTessCallback(mTess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&onVertex));
    gluTessCallback(mTess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&onCombine));
  }
  BareGluTessellator(const BareGluTessellator&) = delete;
  BareGluTessellator& operator=(const BareGluTessellator&) = delete;
  ~BareGluTessellator() { gluDeleteTess(mTess); }

  /// Every polygon given to the tessellator, nothing converted; answers the
  /// number of reported vertices.
  size_t run(const std::vector<Polygon>& polygons) {
    mVertices.clear();
    int dummy = 0;
    for (const Polygon& polygon : polygons) {
      gluTessBeginPolygon(mTess, &mVertices);
      gluTessNormal(mTess, 0, 0, 1);
      for (const Contour& contour : polygon) {
        gluTessBeginContour(mTess);
        for (const V& p : contour) {
          double xyz[3] = {p.x, p.y, p.z};
          gluTessVertex(mTess, xyz, &dummy);
        }
        gluTessEndContour(mTess);
      }
      gluTessEndPolygon(mTess);
    }
    return mVertices.size();
  }

private:
  static void GLAPIENTRY onVertex(void* vertex, void* data) {
    static_cast<std::vector<void*>*>(data)->push_back(vertex);
  }
  static void GLAPIENTRY onCombine(GLdouble[3], void* neighbours[4], GLfloat[4], void** out, void*) {
    *out = neighbours[0];
  }

  GLUtesselator* mTess;
  std::vector<void*> mVertices;
};

} // namespace vrdbench

#endif // VRD_BENCH_SUPPORT_BAREGLUTESSELLATION_H
