//===- core/components/ComponentExtraction.cpp - Components by selector --===//
#include "core/components/ComponentExtraction.h"

#include "util/Material.h"
#include "util/RuntimeErrorST.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"

#include <cmath>
#include <map>
#include <utility>

using util::kNoIndex;
using util::MeshFace;
using util::Vector3;
using ComponentList = std::vector<std::unique_ptr<Component>>;

namespace {

// Zero length for edges (squared), and the 10 degree roof-class bounds.
constexpr double kMinEdgeLength = 0.0008;
// About 0.174 and 0.985. Compared with the y of a unit normal, the sine tells whether it leans
// more than 10 degrees from the horizontal, the cosine whether it is within 10 degrees of the
// vertical.
const double kSinTenDegrees = std::sin(10.0 * M_PI / 180.0);
const double kCosTenDegrees = std::cos(10.0 * M_PI / 180.0);

Vector3<double> normalizedOr(Vector3<double> v, const Vector3<double>& fallback) {
  return v.normalize() ? v : fallback;
}

// Gives the component a record of its own, for geometry that the mesh has no record for, such as a
// single edge of a face.
void appendSingle(ComponentList& list, ComponentSource& source, MeshFace face, uint32_t flags,
                  const Vector3<double>* direction = nullptr) {
  list.push_back(
      std::make_unique<SingleComponent>(&source, std::make_unique<MeshFace>(std::move(face)), flags, direction));
}

// Borrows record index of the source mesh; nothing is copied, so later changes to that mesh show
// through.
void appendIndexed(ComponentList& list, ComponentSource& source, uint32_t index, uint32_t flags) {
  list.push_back(std::make_unique<SingleComponent>(&source, index, flags));
}

// A border edge is one the use map counts exactly once. The modulo closes the loop from the last
// corner to the first. Holes have loops of their own, which the caller has to test separately.
bool faceHasBorderEdge(const MeshFace& face, const util::EdgeUseMap& uses) {
  const uint32_t n = face.getCornerCount();
  for (uint32_t k = 0; k < n; ++k) {
    const auto found = uses.find(util::edgeKey(face.mVertexIndices[k], face.mVertexIndices[(k + 1) % n]));
    if (found != uses.end() && found->second == 1)
      return true;
  }
  return false;
}

// A face has as many edges as corners, so this sizes the list for face edges and face vertices
// alike.
size_t countCorners(const std::vector<MeshFace>& faces) {
  size_t corners = 0;
  for (const MeshFace& face : faces)
    corners += face.getCornerCount();
  return corners;
}

uint32_t borderOrInside(bool border) {
  return border ? COMPONENT_BORDER : COMPONENT_INSIDE;
}

/// The material of face \p face under the mesh's runs.
const util::Material& materialOfFace(const util::Mesh& mesh, uint32_t face) {
  if (mesh.mMaterials.empty())
    return mesh.mMaterial;
  // The last run starting at or before the face wins: with starts 0, 4 and 9, face 5 gives run 1
  // and face 9 gives run 2. Run 0 is used if no start qualifies.
  size_t k = 0;
  for (size_t i = 0; i < mesh.mMaterialStarts.size() && i < mesh.mMaterials.size(); ++i)
    if (mesh.mMaterialStarts[i] <= face)
      k = i;
  return mesh.mMaterials[k];
}

// Orders by content rather than by address, so equal materials held by different meshes share one
// group.
struct MaterialValuesLess {
  bool operator()(const util::detail::MaterialContainer* a, const util::detail::MaterialContainer* b) const {
    return *a < *b;
  }
};

// Groups run across the sources and appear in order of first use: faces with materials A, B, A
// give group 0 with the first and third face and group 1 with the second. The map holds pointers
// to material values, which must stay in place until the loops end.
void extractMaterialGroups(std::vector<std::unique_ptr<ComponentSource>>& sources, ComponentList& components,
                           bool classify) {
  std::map<const util::detail::MaterialContainer*, size_t, MaterialValuesLess> groupOf;
  ComponentList faces;
  for (const std::unique_ptr<ComponentSource>& source : sources) {
    faces.clear();
    source->extractFaceComponents(faces, classify, true);
    for (std::unique_ptr<Component>& face : faces) {
      // The cast and the use of mIndex hold because extractFaceComponents appends nothing but
      // indexed single components.
      const auto& single = static_cast<const SingleComponent&>(*face);
      const util::Material& material = materialOfFace(*source->mMesh, single.mIndex);
      // components.size() is the position a new group is about to take. If the material is already
      // known, emplace keeps the earlier position and nothing is pushed.
      const auto inserted = groupOf.emplace(&material.getValues(), components.size());
      if (inserted.second)
        components.push_back(std::make_unique<GroupedComponent>(0));
      auto& group = static_cast<GroupedComponent&>(*components[inserted.first->second]);
      // Flags are united, so a group with both kinds of faces is border and inside at once.
      group.mFlags |= face->mFlags;
      group.mChildren.push_back(std::move(face));
    }
  }
}

} // namespace

// Angle in radians from a to b around the axis d, after removing the parts of both along d. Both
// atan2 arguments carry the same positive factor dd * dd, which avoids dividing by the length of d
// and leaves the angle unchanged. For d = (0, 0, 2), a = (1, 0, 0), b = (0, 1, 0) they are 4 * 2 *
// 2 = 16 and 0, giving a quarter turn.
double signedAngle(const Vector3<double>& a, const Vector3<double>& b, const Vector3<double>& d) {
  const double dd = d.lengthSquared();
  const double length = std::sqrt(dd);
  Vector3<double> aAcross = a;
  Vector3<double> bAcross = b;
  if (dd > 0.0) {
    aAcross -= d * (a.dot(d) / dd);
    bAcross -= d * (b.dot(d) / dd);
  }
  return std::atan2(dd * length * d.dot(a.cross(b)), dd * dd * aAcross.dot(bAcross));
}

// Earlier contents of components are dropped. With no sources the function returns before looking
// at the selector, so an unknown one throws only when there is something to extract.
void extractComponents(int32_t selector, std::vector<std::unique_ptr<ComponentSource>>& sources,
                       ComponentList& components, bool classify, bool classifyRoofEdges) {
  components.clear();
  if (sources.empty())
    return;
  using Extraction = void (ComponentSource::*)(ComponentList&, bool);
  // Vertices, face vertices, edges (with roof classes), face edges, faces.
  static const Extraction kSingles[] = {
      &ComponentSource::extractVertexComponents, &ComponentSource::extractFaceVertexComponents,
      &ComponentSource::extractEdgeComponents, &ComponentSource::extractFaceEdgeComponents,
      &ComponentSource::extractFacesOnly};
  // The selector indexes the table directly, so the selector values from COMP_SELECTOR_VERTICES to
  // COMP_SELECTOR_FACES must start at 0 and follow the table's order.
  if (selector >= COMP_SELECTOR_VERTICES && selector <= COMP_SELECTOR_FACES) {
    // For edges the flag governs just the roof classes; extractEdgeComponents sets border or
    // inside either way.
    const bool flag = selector == COMP_SELECTOR_EDGES ? classifyRoofEdges : classify;
    for (const std::unique_ptr<ComponentSource>& source : sources)
      ((*source).*kSingles[selector])(components, flag);
    return;
  }
  switch (selector) {
  // One group per source, in source order, even when the source yields no faces.
  case COMP_SELECTOR_GROUPS: {
    components.reserve(sources.size());
    ComponentList faces;
    for (const std::unique_ptr<ComponentSource>& source : sources) {
      // The previous round moved the components out and left null pointers behind; clearing
      // removes them before the list is reused.
      faces.clear();
      source->extractFaceComponents(faces, classify, true);
      auto group = std::make_unique<GroupedComponent>(0);
      group->mChildren.reserve(faces.size());
      for (std::unique_ptr<Component>& face : faces) {
        group->mFlags |= face->mFlags;
        group->mChildren.push_back(std::move(face));
      }
      components.push_back(std::move(group));
    }
    return;
  }
  case COMP_SELECTOR_MATERIALS: extractMaterialGroups(sources, components, classify); return;
  case COMP_SELECTOR_HOLES:
    for (const std::unique_ptr<ComponentSource>& source : sources) {
      // Only the private copy turns round, so the holes face as their outer
      // faces did.
      source->mMesh->reverseFaces();
      // Must come between the reversal and the extraction, which asks for the hole map again. The
      // mesh stays reversed afterwards, and the indexed components read their records from it.
      source->forgetFaceOrientation();
      source->extractHoleComponents(components);
    }
    return;
  default: throw util::RuntimeErrorST("Unknown comp set selector.");
  }
}

// A hole's stored normal points against that of its outer face. Negating it gives the edges and
// corners of both loops the same side.
Vector3<double> ComponentSource::orientedFaceNormal(uint32_t face) {
  const Vector3<double>& normal = mMesh->mFaces[face].mNormal;
  return getHoleMap().isHole(face) ? -normal : normal;
}

// The line runs from a to b, and the vertex tag layer follows the same order, so whoever swaps the
// corners must swap the layer too. The layer is set when at least one end has a tag; an untagged
// end then holds kNoIndex.
MeshFace ComponentSource::makeTaggedLine(uint32_t a, uint32_t b, const Vector3<double>& normal) {
  MeshFace line(a, b, normal);
  if (mMesh->mTagSets.empty())
    return line;
  const EdgeTagMap& tags = getEdgeTags();
  line.mTagSet = tags.find(util::edgeKey(a, b)).mOwn;
  const uint32_t ends[2] = {tags.findVertexTag(a), tags.findVertexTag(b)};
  if (ends[0] != kNoIndex || ends[1] != kNoIndex)
    line.mIndexLayers.setLayer(util::FaceIndexLayers::kVertexTagLayer, ends, 2);
  return line;
}

// A mesh without tag sets skips the vertex tag lookup altogether.
MeshFace ComponentSource::makeTaggedPoint(uint32_t vertex, const Vector3<double>& normal) {
  MeshFace point(vertex, normal);
  if (!mMesh->mTagSets.empty())
    point.mTagSet = getVertexTags().find(vertex).mOwn;
  return point;
}

// A vertex is on the border when an edge used exactly once ends there. The edge key packs two
// vertex indices into 64 bits: 0x0000000300000007 marks vertices 3 and 7. Which half holds which
// end does not matter, since both are marked.
std::vector<bool> ComponentSource::markBorderVertices() const {
  std::vector<bool> border(mMesh->mVertexCoords.size(), false);
  for (const auto& use : *mMesh->getEdgeMap()) {
    if (use.second != 1)
      continue;
    const auto hi = static_cast<uint32_t>(use.first >> 32);
    const auto lo = static_cast<uint32_t>(use.first & 0xFFFFFFFFu);
    if (hi < border.size())
      border[hi] = true;
    if (lo < border.size())
      border[lo] = true;
  }
  return border;
}

void ComponentSource::extractFaceComponents(ComponentList& list, bool classify, bool allowNonFaces) {
  const util::Mesh& mesh = *mMesh;
  const bool nonFaces = !mesh.mPoints.empty() || !mesh.mLines.empty();
  if (nonFaces) {
    // The groups and materials selectors accept points and lines in place of faces.
    if (!allowNonFaces)
      return;
    const size_t count = !mesh.mPoints.empty() ? mesh.mPoints.size() : mesh.mLines.size();
    list.reserve(list.size() + count);
    // Points and lines are marked as border whatever classify says.
    for (size_t i = 0; i < count; ++i)
      appendIndexed(list, *this, static_cast<uint32_t>(i), COMPONENT_BORDER);
    return;
  }
  const util::FaceHoleMap& holes = getHoleMap();
  const util::EdgeUseMap* uses = classify ? mesh.getEdgeMap() : nullptr;
  // Holes get no component of their own here, so they are taken off the expected count.
  list.reserve(list.size() + mesh.mFaces.size() - holes.mOuterOf.size());
  for (uint32_t i = 0; i < mesh.mFaces.size(); ++i) {
    if (holes.isHole(i))
      continue;
    uint32_t flags = 0;
    if (classify) {
      bool border = faceHasBorderEdge(mesh.mFaces[i], *uses);
      // A face also counts as border when one of its holes has a border edge, even if its outer
      // loop is shared all round.
      if (const util::IndexList* faceHoles = holes.getHoles(i))
        for (const uint32_t hole : *faceHoles)
          border = border || (hole < mesh.mFaces.size() && faceHasBorderEdge(mesh.mFaces[hole], *uses));
      flags = borderOrInside(border);
    }
    appendIndexed(list, *this, i, flags);
  }
}

// Makes one component per mesh edge, however many faces share it. Roof classes need two passes:
// the first finds eaves and concave edges, the second derives hips, valleys and ridges, because an
// inside edge may come before the eave it touches.
void ComponentSource::extractEdgeComponents(ComponentList& list, bool classify) {
  const util::Mesh& mesh = *mMesh;
  if (!mesh.mPoints.empty())
    return;
  if (!mesh.mLines.empty()) {
    list.reserve(list.size() + mesh.mLines.size());
    for (uint32_t i = 0; i < mesh.mLines.size(); ++i)
      appendIndexed(list, *this, i, COMPONENT_BORDER);
    return;
  }
  const util::MeshEdgeMap& edges = getEdgeMap();
  const std::vector<Vector3<double>>& p = mesh.mVertexCoords;
  // Per appended component whether its edge is concave, and per vertex
  // whether it ends an eave: flat arrays, read once per inside edge.
  std::vector<bool> concaveEdges;
  std::vector<bool> eaveVertices;
  if (classify) {
    concaveEdges.reserve(edges.mEdges.size());
    eaveVertices.assign(p.size(), false);
  }
  // The list may already hold components of earlier sources; the second pass starts here and must
  // not touch them.
  const size_t first = list.size();
  list.reserve(first + edges.mEdges.size());
  for (const util::MeshEdge& edge : edges.mEdges) {
    const uint32_t lo = edge.mV0;
    const uint32_t hi = edge.mV1;
    const Vector3<double> d = p[hi] - p[lo];
    const double lengthSquared = d.lengthSquared();
    // Compares squares, so the limit is 0.0008 * 0.0008 = 6.4e-7. Skipping before anything is
    // appended keeps concaveEdges in step with the list.
    if (lengthSquared < kMinEdgeLength * kMinEdgeLength) {
      vrdx::LogFwd<1, vrd::LOG_DEBUG, vrdx::LogFormatter>(
          "extractEdgeComponents() : edge with zero length [%f, limit = %f] encountered, ignoring.") %
          lengthSquared % kMinEdgeLength;
      continue;
    }
    const util::IndexList& faces = edge.mFaceIndices;
    const Vector3<double> firstNormal = orientedFaceNormal(faces[0]);
    bool concave = false;
    if (classify && faces.size() == 2) {
      const Vector3<double> second = orientedFaceNormal(faces[1]);
      // d runs from mV0 to mV1, and swapping the normals flips the sign for a reversed edge.
      // Normals (0, 1, 0) and (0, 0, 1) around d = (1, 0, 0) give +90 degrees, not concave;
      // swapped they give -90, concave. The bounds leave out coplanar faces near 0 and folded ones
      // near -180.
      const double angle =
          (edge.mReversed ? signedAngle(second, firstNormal, d) : signedAngle(firstNormal, second, d)) * 180.0 / M_PI;
      concave = angle > -179.99 && angle < -0.01;
    }
    Vector3<double> sum(0, 0, 0);
    for (const uint32_t f : faces)
      sum += orientedFaceNormal(f);
    // The double cross product keeps the part of the sum perpendicular to the edge, scaled by the
    // squared length: d = (2, 0, 0) and sum (0, 1, 1) give (0, 4, 4), which is then normalised.
    Vector3<double> normal = d.cross(sum).cross(d);
    if (!normal.normalize()) {
      // Back-to-back faces cancel out; the first face still gives a side.
      normal = d.cross(firstNormal).cross(d);
      const double length = normal.length();
      if (length > util::kDegenerateLength)
        normal *= 1.0 / length;
    }
    const uint32_t from = edge.mReversed ? hi : lo;
    const uint32_t to = edge.mReversed ? lo : hi;
    uint32_t flags = borderOrInside(faces.size() == 1);
    // An eave is a border edge whose normal points up by more than 10 degrees and which itself
    // climbs by less than 10. An edge of length 10 passes with a rise of 1 (0.1 < 0.174) and fails
    // with a rise of 2.
    if (classify && faces.size() == 1 && normal.y > kSinTenDegrees &&
        std::fabs(p[from].y - p[to].y) / std::sqrt(lengthSquared) < kSinTenDegrees) {
      flags |= COMPONENT_EAVE;
      eaveVertices[from] = true;
      eaveVertices[to] = true;
    }
    // One entry per appended component, border edges included, so that the second pass can look it
    // up by position.
    if (classify)
      concaveEdges.push_back(concave);
    // The ends are passed as to, from, so the line runs against the from-to direction.
    appendSingle(list, *this, makeTaggedLine(to, from, normal), flags);
  }
  if (!classify)
    return;
  for (size_t c = first; c < list.size(); ++c) {
    auto& component = static_cast<SingleComponent&>(*list[c]);
    if ((component.mFlags & COMPONENT_INSIDE) == 0)
      continue;
    // These components were appended with records of their own, so this returns the existing
    // record and the changes below stay out of the mesh.
    MeshFace& line = component.ownFace();
    const double ny = line.mNormal.y;
    // Edges whose normal points almost straight down get no roof class and keep their direction.
    if (ny < 0.0 && std::fabs(ny) > kCosTenDegrees)
      continue;
    const uint32_t a = line.mVertexIndices[0];
    const uint32_t b = line.mVertexIndices[1];
    const bool nearEave = eaveVertices[a] || eaveVertices[b];
    // Turns the line so that corner 0 is the lower end; height differences up to 0.0008 count as
    // level. The vertex tags are swapped along with the corners so that each stays with its
    // vertex.
    if (p[a].y - p[b].y > kMinEdgeLength) {
      std::swap(line.mVertexIndices[0], line.mVertexIndices[1]);
      if (line.hasIndexLayer11()) {
        auto& layers = line.mIndexLayers;
        std::swap(layers.at(util::FaceIndexLayers::kVertexTagLayer, 0),
                  layers.at(util::FaceIndexLayers::kVertexTagLayer, 1));
      }
    }
    // Positions in the list are offset by first; concaveEdges starts at 0 for this source.
    const bool concave = concaveEdges[c - first];
    // Touching an eave separates hips from ridges, and concave edges are valleys in both cases.
    // Away from eaves the normal must lean more than 10 degrees from the horizontal: a convex edge
    // with normal (0, 1, 0) becomes a ridge, while one with a level normal stays unclassified.
    if (nearEave)
      component.mFlags |= concave ? COMPONENT_VALLEY : COMPONENT_HIP;
    else if (std::fabs(ny) > kSinTenDegrees)
      component.mFlags |= concave ? COMPONENT_VALLEY : COMPONENT_RIDGE;
  }
}

// Makes one component per face corner, holes included, so an edge shared by two faces appears
// twice: a cube gives 24 here and 12 as plain edges.
void ComponentSource::extractFaceEdgeComponents(ComponentList& list, bool classify) {
  const util::Mesh& mesh = *mMesh;
  if (!mesh.mPoints.empty() || !mesh.mLines.empty())
    return;
  const std::vector<Vector3<double>>& p = mesh.mVertexCoords;
  const util::EdgeUseMap* uses = classify ? mesh.getEdgeMap() : nullptr;
  list.reserve(list.size() + countCorners(mesh.mFaces));
  for (uint32_t i = 0; i < mesh.mFaces.size(); ++i) {
    const MeshFace& face = mesh.mFaces[i];
    const Vector3<double> n = orientedFaceNormal(i);
    const uint32_t count = face.getCornerCount();
    for (uint32_t k = 0; k < count; ++k) {
      const uint32_t t = face.mVertexIndices[k];
      const uint32_t u = face.mVertexIndices[(k + 1) % count];
      // Lies in the plane of the face, perpendicular to the edge: edge (1, 0, 0) with face normal
      // (0, 1, 0) gives (0, 0, 1). An edge too short to give a direction falls back to up.
      const Vector3<double> normal = normalizedOr((p[u] - p[t]).cross(n), Vector3<double>(0, 1, 0));
      uint32_t flags = 0;
      if (classify) {
        const auto found = uses->find(util::edgeKey(t, u));
        flags = borderOrInside(found != uses->end() && found->second == 1);
      }
      appendSingle(list, *this, makeTaggedLine(t, u, normal), flags);
    }
  }
}

// Points are used as they are and marked inside. Otherwise each mesh vertex gives one component,
// with a normal combined from the lines or faces that meet there.
void ComponentSource::extractVertexComponents(ComponentList& list, bool classify) {
  const util::Mesh& mesh = *mMesh;
  if (!mesh.mPoints.empty()) {
    list.reserve(list.size() + mesh.mPoints.size());
    for (uint32_t i = 0; i < mesh.mPoints.size(); ++i)
      appendIndexed(list, *this, i, COMPONENT_INSIDE);
    return;
  }
  util::VertexRecordMap records;
  mesh.buildVertexRecordMap(records, nullptr, nullptr);
  std::vector<Vector3<double>> normals;
  if (!mesh.mLines.empty()) {
    // The mesh kernel's smooth normals read faces only; lines sum the same way.
    normals.assign(mesh.mVertexCoords.size(), Vector3<double>(0, 1, 0));
    for (size_t v = 0; v < records.size(); ++v) {
      if (records[v].empty())
        continue;
      Vector3<double> sum(0, 0, 0);
      for (const uint32_t r : records[v])
        sum += mesh.mLines[r].mNormal;
      // A single line's normal is taken over unchanged; only a sum of several needs normalising.
      if (records[v].size() > 1)
        sum.normalize();
      normals[v] = sum;
    }
  } else {
    mesh.computeSmoothVertexNormals(getHoleMap(), records, normals);
  }
  const std::vector<bool> border = classify ? markBorderVertices() : std::vector<bool>();
  list.reserve(list.size() + mesh.mVertexCoords.size());
  // border is empty without classification, so it may be read only behind the classify test.
  for (uint32_t i = 0; i < mesh.mVertexCoords.size(); ++i)
    appendSingle(list, *this, makeTaggedPoint(i, normals[i]), classify ? borderOrInside(border[i]) : 0);
}

// Makes one component per line end or face corner, so a vertex shared by three faces appears three
// times, each with the normal and direction of its own face.
void ComponentSource::extractFaceVertexComponents(ComponentList& list, bool classify) {
  const util::Mesh& mesh = *mMesh;
  if (!mesh.mPoints.empty())
    return;
  const std::vector<Vector3<double>>& p = mesh.mVertexCoords;
  const Vector3<double> up(0, 1, 0);
  if (!mesh.mLines.empty()) {
    // An upper bound, since records with fewer than two corners are skipped.
    list.reserve(list.size() + 2 * mesh.mLines.size());
    for (const MeshFace& line : mesh.mLines) {
      if (line.getCornerCount() < 2)
        continue;
      const uint32_t a = line.mVertexIndices[0];
      const uint32_t b = line.mVertexIndices[1];
      const Vector3<double> direction = normalizedOr(p[b] - p[a], up);
      // Both ends share the line's normal and its direction from a to b. The constructor copies
      // the direction, so passing the address of a local is fine.
      appendSingle(list, *this, makeTaggedPoint(a, line.mNormal), COMPONENT_INSIDE, &direction);
      appendSingle(list, *this, makeTaggedPoint(b, line.mNormal), COMPONENT_INSIDE, &direction);
    }
    return;
  }
  const std::vector<bool> border = classify ? markBorderVertices() : std::vector<bool>();
  list.reserve(list.size() + countCorners(mesh.mFaces));
  for (uint32_t i = 0; i < mesh.mFaces.size(); ++i) {
    const MeshFace& face = mesh.mFaces[i];
    const Vector3<double> n = orientedFaceNormal(i);
    const uint32_t count = face.getCornerCount();
    for (uint32_t j = 0; j < count; ++j) {
      // Adding count first keeps the unsigned index from wrapping below zero: with four corners,
      // corner 0 has corner 3 before it.
      const uint32_t prev = face.mVertexIndices[(j + count - 1) % count];
      const uint32_t corner = face.mVertexIndices[j];
      const uint32_t next = face.mVertexIndices[(j + 1) % count];
      const Vector3<double> d1 = normalizedOr(p[corner] - p[prev], up);
      const Vector3<double> d2 = normalizedOr(p[next] - p[corner], up);
      // The averaged direction of travel through the corner. For d1 = (1, 0, 0), d2 = (0, 0, -1)
      // and face normal (0, 1, 0) it is (0.71, 0, -0.71), and the normal computed from it is
      // (0.71, 0, 0.71), pointing away from the corner.
      Vector3<double> bisector = d1 + d2;
      // When the loop doubles back on itself the two directions cancel; a direction across the
      // incoming edge in the face plane replaces them.
      if (!bisector.normalize())
        bisector = n.cross(d1);
      const Vector3<double> normal = normalizedOr(bisector.cross(n), up);
      appendSingle(list, *this, makeTaggedPoint(corner, normal), classify ? borderOrInside(border[corner]) : 0,
                   &bisector);
    }
  }
}

// Appends the hole faces by index without flags. It reads the mesh as it stands, so the caller
// reverses the faces beforehand.
void ComponentSource::extractHoleComponents(ComponentList& list) {
  const util::Mesh& mesh = *mMesh;
  if (!mesh.mPoints.empty() || !mesh.mLines.empty() || mesh.mHoles.empty())
    return;
  const util::FaceHoleMap& holes = getHoleMap();
  list.reserve(list.size() + holes.mOuterOf.size());
  for (uint32_t i = 0; i < mesh.mFaces.size(); ++i)
    if (holes.isHole(i))
      appendIndexed(list, *this, i, 0);
}
