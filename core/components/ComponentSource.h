//===- core/components/ComponentSource.h - One mesh prepared for comp ----===//
#ifndef VRD_CORE_COMPONENTS_COMPONENTSOURCE_H
#define VRD_CORE_COMPONENTS_COMPONENTSOURCE_H

#include "core/components/EdgeTagMap.h"
#include "core/components/VertexTagMap.h"
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"

#include <cstdint>
#include <memory>
#include <vector>

class Component;

/// The uv range the uv selectors compare against, for one uv set.
struct ComponentUVRange {
  uint64_t mUVSet = 0;
  double mUMin = 0.0;
  double mUMax = 0.0;
  double mVMin = 0.0;
  double mVMax = 0.0;
};

/// A private copy of one mesh of a shape in the shape's scope frame, with
/// the maps extraction and selectors derive from it. Each map is built on
/// its first request and kept for the life of the source.
class ComponentSource {
public:
  std::unique_ptr<util::Mesh> mMesh;
  /// Index of the mesh in the shape's geometry proxy.
  uint32_t mMeshIndex = 0;
  std::unique_ptr<ComponentUVRange> mUVRange;
  std::unique_ptr<util::MeshEdgeMap> mEdgeMap;
  std::unique_ptr<util::FaceHoleMap> mHoleMap;
  std::unique_ptr<EdgeTagMap> mEdgeTags;
  std::unique_ptr<VertexTagMap> mVertexTags;

  ComponentSource(std::unique_ptr<util::Mesh> mesh, uint32_t meshIndex);

  const util::MeshEdgeMap& getEdgeMap();
  const util::FaceHoleMap& getHoleMap();
  const EdgeTagMap& getEdgeTags();
  const VertexTagMap& getVertexTags();
  /// Drops the maps that depend on the direction of the faces.
  void forgetFaceOrientation();

  // Extraction: each appends this source's components to the list.
  void extractFaceComponents(std::vector<std::unique_ptr<Component>>& list, bool classify, bool allowNonFaces);
  /// extractFaceComponents without points and lines.
  void extractFacesOnly(std::vector<std::unique_ptr<Component>>& list, bool classify) {
    extractFaceComponents(list, classify, false);
  }
  void extractEdgeComponents(std::vector<std::unique_ptr<Component>>& list, bool classify);
  void extractFaceEdgeComponents(std::vector<std::unique_ptr<Component>>& list, bool classify);
  void extractVertexComponents(std::vector<std::unique_ptr<Component>>& list, bool classify);
  void extractFaceVertexComponents(std::vector<std::unique_ptr<Component>>& list, bool classify);
  void extractHoleComponents(std::vector<std::unique_ptr<Component>>& list);

private:
  /// The stored normal of face i, negated for a hole face.
  util::Vector3<double> orientedFaceNormal(uint32_t face);
  /// An owned line record (a, b) with its tag sets when the mesh has any.
  util::MeshFace makeTaggedLine(uint32_t a, uint32_t b, const util::Vector3<double>& normal);
  /// An owned point record with its vertex's tag set when the mesh has any.
  util::MeshFace makeTaggedPoint(uint32_t vertex, const util::Vector3<double>& normal);
  /// Per vertex: is it an end of an edge used by exactly one face?
  std::vector<bool> markBorderVertices() const;
};

#endif // VRD_CORE_COMPONENTS_COMPONENTSOURCE_H
