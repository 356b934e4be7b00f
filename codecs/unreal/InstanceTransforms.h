//===- codecs/unreal/InstanceTransforms.h - Instances as Datasmith placements ===//
//
// The placement of an instance in Datasmith terms (a rotation quaternion, a
// translation and a per-axis scale, in Datasmith's axes and centimetres),
// and the two loops that turn the instances of one list into actors through
// the encoder's actor operations.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_INSTANCETRANSFORMS_H
#define VRD_CODECS_UNREAL_INSTANCETRANSFORMS_H

#include "codecs/unreal/ds/Element.h"

#include "vrdx/EncodePreparator.h"

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vrdx {
class Geometry;
class Material;
} // namespace vrdx

namespace unreal {

/// Ten values, each a double holding a single-precision value.
struct DatasmithTransform {
  double rotation[4] = {0.0, 0.0, 0.0, 1.0}; ///< x, y, z, w
  double translation[3] = {0.0, 0.0, 0.0};
  double scale[3] = {1.0, 1.0, 1.0};
};

/// Converts a stored matrix (16 doubles: axes a0 = m0..m2, a1 = m4..m6,
/// a2 = m8..m10, translation m12..m14) into Datasmith's axes (the second and
/// third exchanged) and units (positions times 100). A mirroring matrix
/// gives a proper rotation with all three scales negative. An axis of
/// length 0 keeps scale 0 on that axis only, the rotation completed from
/// the other axes; a matrix with a non-finite value, or with fewer than 16
/// values, gives the identity record and a warning line.
DatasmithTransform toDatasmithTransform(const std::vector<double>& matrix);

/// The actor of one hierarchical instanced mesh: instances share it exactly
/// when they point to the same geometry object and the same material
/// objects in the same order (identity, never content).
struct HierarchicalActorKey {
  std::shared_ptr<vrdx::Geometry> geometry;
  std::vector<std::shared_ptr<vrdx::Material>> materials;

  /// By the geometry's address, then the materials' addresses element by
  /// element, a prefix first.
  bool operator<(const HierarchicalActorKey& other) const;
};

/// An actor element of the scene (the encoder's actor kinds derive from the
/// element base).
using ActorRef = std::shared_ptr<ds::IDatasmithElement>;

/// The key -> actor map of one instance list, visited in first-use order,
/// so that output never depends on addresses.
class HierarchicalActors {
public:
  /// The actor of \p key, or null.
  ActorRef find(const HierarchicalActorKey& key) const;
  /// Adds \p actor under \p key (a key present already keeps its actor).
  void add(const HierarchicalActorKey& key, const ActorRef& actor);
  const std::vector<std::pair<HierarchicalActorKey, ActorRef>>& entries() const { return mEntries; }

private:
  std::map<HierarchicalActorKey, std::size_t> mIndex;
  std::vector<std::pair<HierarchicalActorKey, ActorRef>> mEntries;
};

/// The instances placed into each hierarchical actor, groups in first-use
/// order, instances in handling order.
class InstanceGroups {
public:
  using Group = std::pair<ActorRef, std::vector<vrdx::EncodePreparator::FinalizedInstance>>;

  void add(const ActorRef& actor, const vrdx::EncodePreparator::FinalizedInstance& instance);
  const std::vector<Group>& groups() const { return mGroups; }

private:
  std::map<const ds::IDatasmithElement*, std::size_t> mIndex;
  std::vector<Group> mGroups;
};

/// The encoder's actor operations the loops call.
class InstanceActorOperations {
public:
  virtual ~InstanceActorOperations() = default;
  /// The hierarchical actor of \p key under \p parent, found in or created
  /// into \p actors, with one more instance placed by \p transform.
  virtual ActorRef findOrCreateHismActor(const HierarchicalActorKey& key,
                                         const vrdx::EncodePreparator::FinalizedInstance& instance,
                                         const DatasmithTransform& transform, const ActorRef& parent,
                                         HierarchicalActors& actors) = 0;
  /// A new mesh actor of \p instance placed by \p transform.
  virtual ActorRef createInstanceMeshActor(const vrdx::EncodePreparator::FinalizedInstance& instance,
                                           const DatasmithTransform& transform) = 0;
};

/// Places every instance of a prototype (prototype index not -1) into the
/// hierarchical actor of its key, in list order; answers the groups.
InstanceGroups addInstancesToHierarchicalActors(const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances,
                                                InstanceActorOperations& encoder, const ActorRef& parent,
                                                HierarchicalActors& actors);

/// Appends one mesh actor per instance of a prototype to \p actors, in list
/// order.
void createInstanceMeshActors(const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances,
                              InstanceActorOperations& encoder, std::vector<ActorRef>& actors);

} // namespace unreal

#endif // VRD_CODECS_UNREAL_INSTANCETRANSFORMS_H
