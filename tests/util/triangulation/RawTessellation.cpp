//===- tests/util/triangulation/RawTessellation.cpp - GLU called directly -===//
#include "RawTessellation.h"

#include <GL/glu.h>

#include <deque>

namespace vrdtest {

namespace {

// Feeds contours to a GLU tessellator and turns its callbacks into triangles of vertex ids. The
// State travels as polygon data: begin, vertex and end collect and unpack one primitive at a time,
// while combine adds positions. An id is an index into the result's positions, handed to GLU by
// pointer, so it must not move before the polygon ends.
struct State {
  RawTessellation* out;
  std::deque<int64_t> ids; // stable addresses for the tessellator
  std::vector<int64_t> primitive;
  GLenum type = 0;
};

void GLAPIENTRY onBegin(GLenum type, void* data) {
  auto* s = static_cast<State*>(data);
  s->type = type;
  s->primitive.clear();
}

void GLAPIENTRY onVertex(void* vertex, void* data) {
  static_cast<State*>(data)->primitive.push_back(*static_cast<int64_t*>(vertex));
}

// Unpacks the primitive into separate triangles. A fan 0 1 2 3 gives (0,1,2) and (0,2,3); a strip
// 0 1 2 3 gives (0,1,2) and (2,1,3), swapping odd triangles to keep one winding. Leftover vertices
// are dropped.
void GLAPIENTRY onEnd(void* data) {
  auto* s = static_cast<State*>(data);
  const std::vector<int64_t>& r = s->primitive;
  auto& t = s->out->mTriangles;
  if (s->type == GL_TRIANGLES)
    for (size_t i = 0; i + 2 < r.size(); i += 3)
      t.push_back({r[i], r[i + 1], r[i + 2]});
  else if (s->type == GL_TRIANGLE_FAN)
    for (size_t i = 1; i + 1 < r.size(); ++i)
      t.push_back({r[0], r[i], r[i + 1]});
  else if (s->type == GL_TRIANGLE_STRIP)
    for (size_t i = 0; i + 2 < r.size(); ++i)
      t.push_back(i % 2 == 0 ? std::array<int64_t, 3>{r[i], r[i + 1], r[i + 2]}
                             : std::array<int64_t, 3>{r[i + 1], r[i], r[i + 2]});
}

void GLAPIENTRY onError(GLenum, void* data) {
  ++static_cast<State*>(data)->out->mErrors;
}

// Gives the new vertex the next free id: after four positions it is 4. The pointer handed back has
// the same form as an input vertex's, because onVertex reads both alike.
void GLAPIENTRY onCombine(GLdouble coords[3], void* neighbours[4], GLfloat weights[4], void** out, void* data) {
  auto* s = static_cast<State*>(data);
  RawCombine combine;
  combine.mPosition = {coords[0], coords[1], coords[2]};
  for (int k = 0; k < 4; ++k) {
    combine.mNeighbours[k] = neighbours[k] != nullptr ? *static_cast<int64_t*>(neighbours[k]) : -1;
    combine.mWeights[k] = static_cast<double>(weights[k]);
  }
  s->out->mCombines.push_back(combine);
  s->out->mPositions.push_back(combine.mPosition);
  s->ids.push_back(static_cast<int64_t>(s->out->mPositions.size() - 1));
  *out = &s->ids.back();
}

} // namespace

// Sums unsigned areas, so opposite windings do not cancel and overlaps count twice.
double RawTessellation::area() const {
  double sum = 0.0;
  for (const auto& t : mTriangles) {
    const util::Vector3<double> e1 = mPositions[t[1]] - mPositions[t[0]];
    const util::Vector3<double> e2 = mPositions[t[2]] - mPositions[t[0]];
    sum += 0.5 * e1.cross(e2).length();
  }
  return sum;
}

RawTessellation rawTessellate(const std::vector<std::vector<util::Vector3<double>>>& contours,
                              const util::Vector3<double>& normal) {
  RawTessellation result;
  State state;
  state.out = &result;
  GLUtesselator* tess = gluNewTess();
  // No edge flag callback is set, since with one GLU would send neither fans nor strips.
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&onBegin));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&onVertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&onEnd));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&onError));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&onCombine));
  gluTessBeginPolygon(tess, &state);
  gluTessNormal(tess, normal.x, normal.y, normal.z);
  for (const auto& contour : contours) {
    gluTessBeginContour(tess);
    for (const util::Vector3<double>& p : contour) {
      result.mPositions.push_back(p);
      state.ids.push_back(static_cast<int64_t>(result.mPositions.size() - 1));
      double xyz[3] = {p.x, p.y, p.z};
      gluTessVertex(tess, xyz, &state.ids.back());
    }
    gluTessEndContour(tess);
  }
  // The sweep runs here, after all input is numbered, so combined vertices follow it.
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  return result;
}

} // namespace vrdtest
