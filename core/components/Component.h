//===- core/components/Component.h - Vertices, edges, faces and groups ---===//
#ifndef VRD_CORE_COMPONENTS_COMPONENT_H
#define VRD_CORE_COMPONENTS_COMPONENT_H

#include "core/components/ComponentFlags.h"
#include "util/Matrix.h"
#include "util/MeshFace.h"
#include "util/TagSetTable.h"
#include "util/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class ComponentSource;
class Processor;
class Shape;

namespace util {
struct FaceExtraction;
}

/// One part of a shape's geometry that a component operation can select
/// and turn into a shape.
class Component {
public:
  /// ComponentFlags bits.
  uint32_t mFlags = 0;

  explicit Component(uint32_t flags) : mFlags(flags) {}
  virtual ~Component();

  /// A new child shape of \p parent made of this component; the caller owns it.
  virtual std::unique_ptr<Shape> createShape(Shape& parent, bool align, double trimPlaneSize,
                                             util::FaceExtraction* tracking) = 0;
  /// Stores the normal carried by the object normal matrix \p cofactors.
  virtual void computeObjectNormal(const util::Matrix<double>& cofactors) = 0;
  /// Stores the normal carried by the world normal matrix \p cofactors.
  virtual void computeWorldNormal(const util::Matrix<double>& cofactors) = 0;
  /// Whether the component passes the orientation selector \p comp.
  virtual bool matches(Processor& processor, int32_t comp) = 0;
  /// Whether the component carries a tag the query matches, looked for as
  /// \p subcomponentSelector says.
  virtual bool isTagged(Processor& processor, const util::TagQuery& query, int32_t subcomponentSelector) = 0;
};

/// One vertex, edge, face or hole: a record of the source mesh (by index) or
/// a record of its own.
class SingleComponent : public Component {
public:
  std::unique_ptr<util::MeshFace> mFace;
  ComponentSource* mSource;
  /// Index of the record in the source mesh; kNoIndex with an own record.
  uint32_t mIndex = util::kNoIndex;
  std::unique_ptr<util::Vector3<double>> mObjectNormal;
  std::unique_ptr<util::Vector3<double>> mWorldNormal;
  std::unique_ptr<util::Vector3<double>> mDirection;

  /// With an own record (\p face not null) or none; \p direction is copied.
  SingleComponent(ComponentSource* source, std::unique_ptr<util::MeshFace> face, uint32_t flags,
                  const util::Vector3<double>* direction);
  /// A record of the source mesh: point, else line, else face \p index.
  SingleComponent(ComponentSource* source, uint32_t index, uint32_t flags);

  /// The own record, else record mIndex of the source mesh's points when it
  /// has points, else of its lines when it has lines, else of its faces.
  const util::MeshFace& getFace() const;
  /// The own record, made as a copy of the borrowed one on the first call.
  util::MeshFace& ownFace();

  std::unique_ptr<Shape> createShape(Shape& parent, bool align, double trimPlaneSize,
                                     util::FaceExtraction* tracking) override;
  void computeObjectNormal(const util::Matrix<double>& cofactors) override;
  void computeWorldNormal(const util::Matrix<double>& cofactors) override;
  bool matches(Processor& processor, int32_t comp) override;
  bool isTagged(Processor& processor, const util::TagQuery& query, int32_t subcomponentSelector) override;
};

/// Components taken together (a mesh or a material group); children may be
/// groups.
class GroupedComponent : public Component {
public:
  std::vector<std::unique_ptr<Component>> mChildren;

  explicit GroupedComponent(uint32_t flags) : Component(flags) {}

  std::unique_ptr<Shape> createShape(Shape& parent, bool align, double trimPlaneSize,
                                     util::FaceExtraction* tracking) override;
  void computeObjectNormal(const util::Matrix<double>& cofactors) override;
  void computeWorldNormal(const util::Matrix<double>& cofactors) override;
  /// True when a child matches (children in order, stopping at the first).
  bool matches(Processor& processor, int32_t comp) override;
  /// True when a child is tagged (children in order, stopping at the first).
  bool isTagged(Processor& processor, const util::TagQuery& query, int32_t subcomponentSelector) override;
};

/// Appends the single components of a component tree, depth first and
/// children in order; a single component appends itself.
void flattenComponents(Component& component, std::vector<SingleComponent*>& out);

#endif // VRD_CORE_COMPONENTS_COMPONENT_H
