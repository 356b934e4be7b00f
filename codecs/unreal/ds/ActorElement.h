//===- codecs/unreal/ds/ActorElement.h - Placed elements of the scene -----===//
#ifndef VRD_CODECS_UNREAL_DS_ACTORELEMENT_H
#define VRD_CODECS_UNREAL_DS_ACTORELEMENT_H

#include "codecs/unreal/ds/Element.h"
#include "codecs/unreal/ds/SharedPointers.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace unreal::ds {

/// How a child keeps its place when it is attached; the plug-in always
/// attaches with KeepWorldTransform, so a child's placement stays in world
/// coordinates.
enum class EDatasmithActorAttachmentRule : uint8_t { KeepRelativeTransform = 0, KeepWorldTransform = 1 };

/// Three doubles of a placement.
struct FVector {
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
};

/// A rotation as a quaternion (x, y, z, w).
struct FQuat {
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
  double W = 1.0;
};

/// A placement: rotation, then translation and scale, as the layer takes an
/// instance of an instanced actor.
struct FTransform {
  FQuat Rotation;
  FVector Translation;
  FVector Scale{1.0, 1.0, 1.0};
};

/// An actor of the scene: a placement in world coordinates (translation,
/// scale, rotation, each with the keep-children-relative flag it was last set
/// with), tags and children in adding order. A new actor sits at the origin
/// with scale 1 and no rotation.
class IDatasmithActorElement : public IDatasmithElement {
public:
  enum class Kind { Actor, MeshActor, HierarchicalInstancedStaticMeshActor, Landscape };

  explicit IDatasmithActorElement(const wchar_t* name, Kind kind = Kind::Actor) : IDatasmithElement(name), mKind(kind) {}

  Kind GetActorKind() const { return mKind; }

  void SetTranslation(double x, double y, double z, bool keepChildrenRelative = true) {
    mTranslation = {x, y, z};
    mTranslationRelative = keepChildrenRelative;
  }
  void SetScale(double x, double y, double z, bool keepChildrenRelative = true) {
    mScale = {x, y, z};
    mScaleRelative = keepChildrenRelative;
  }
  void SetRotation(double x, double y, double z, double w, bool keepChildrenRelative = true) {
    mRotation = {x, y, z, w};
    mRotationRelative = keepChildrenRelative;
  }
  const FVector& GetTranslation() const { return mTranslation; }
  const FVector& GetScale() const { return mScale; }
  const FQuat& GetRotation() const { return mRotation; }
  bool GetTranslationKeepsChildrenRelative() const { return mTranslationRelative; }
  bool GetScaleKeepsChildrenRelative() const { return mScaleRelative; }
  bool GetRotationKeepsChildrenRelative() const { return mRotationRelative; }

  /// A tag added twice is listed twice.
  void AddTag(const wchar_t* tag) { mTags.emplace_back(tag != nullptr ? tag : L""); }
  int32_t GetTagsCount() const { return static_cast<int32_t>(mTags.size()); }
  /// Throws std::out_of_range outside [0, count).
  const wchar_t* GetTag(int32_t index) const { return mTags.at(static_cast<std::size_t>(index)).c_str(); }

  /// Throws std::invalid_argument for an empty child and for the actor
  /// itself (a cycle the writer could never leave).
  void AddChild(const TSharedPtr<IDatasmithActorElement>& child,
                EDatasmithActorAttachmentRule rule = EDatasmithActorAttachmentRule::KeepWorldTransform) {
    if (!child)
      throw std::invalid_argument("AddChild: empty actor");
    if (child.get() == this)
      throw std::invalid_argument("AddChild: an actor cannot be its own child");
    mChildren.emplace_back(child, rule);
  }
  int32_t GetChildrenCount() const { return static_cast<int32_t>(mChildren.size()); }
  /// Throws std::out_of_range outside [0, count).
  const TSharedPtr<IDatasmithActorElement>& GetChild(int32_t index) const {
    return mChildren.at(static_cast<std::size_t>(index)).first;
  }
  EDatasmithActorAttachmentRule GetChildAttachmentRule(int32_t index) const {
    return mChildren.at(static_cast<std::size_t>(index)).second;
  }

private:
  Kind mKind;
  FVector mTranslation;
  FVector mScale{1.0, 1.0, 1.0};
  FQuat mRotation;
  bool mTranslationRelative = true;
  bool mScaleRelative = true;
  bool mRotationRelative = true;
  std::vector<std::wstring> mTags;
  std::vector<std::pair<TSharedPtr<IDatasmithActorElement>, EDatasmithActorAttachmentRule>> mChildren;
};

/// An actor showing a mesh element, named by that element's name, with
/// material overrides (material name, slot) in adding order.
class IDatasmithMeshActorElement : public IDatasmithActorElement {
public:
  explicit IDatasmithMeshActorElement(const wchar_t* name, Kind kind = Kind::MeshActor)
      : IDatasmithActorElement(name, kind) {}

  const wchar_t* GetStaticMeshPathName() const { return mStaticMesh.c_str(); }
  void SetStaticMeshPathName(const wchar_t* meshName) { mStaticMesh = meshName != nullptr ? meshName : L""; }

  void AddMaterialOverride(const wchar_t* materialName, int32_t slot) {
    mOverrides.emplace_back(materialName != nullptr ? materialName : L"", slot);
  }
  int32_t GetMaterialOverridesCount() const { return static_cast<int32_t>(mOverrides.size()); }
  /// (material name, slot); throws std::out_of_range outside [0, count).
  const std::pair<std::wstring, int32_t>& GetMaterialOverride(int32_t index) const {
    return mOverrides.at(static_cast<std::size_t>(index));
  }

private:
  std::wstring mStaticMesh;
  std::vector<std::pair<std::wstring, int32_t>> mOverrides;
};

/// A mesh actor that shows its mesh once per instance, each instance placed
/// by its own transform (in the actor's frame).
class IDatasmithHierarchicalInstancedStaticMeshActorElement : public IDatasmithMeshActorElement {
public:
  explicit IDatasmithHierarchicalInstancedStaticMeshActorElement(const wchar_t* name)
      : IDatasmithMeshActorElement(name, Kind::HierarchicalInstancedStaticMeshActor) {}

  void AddInstance(const FTransform& transform) { mInstances.push_back(transform); }
  int32_t GetInstancesCount() const { return static_cast<int32_t>(mInstances.size()); }
  /// Throws std::out_of_range outside [0, count).
  const FTransform& GetInstance(int32_t index) const { return mInstances.at(static_cast<std::size_t>(index)); }

private:
  std::vector<FTransform> mInstances;
};

/// A terrain: an actor that reads a heightmap image and carries the name of
/// its material element.
class IDatasmithLandscapeElement : public IDatasmithActorElement {
public:
  explicit IDatasmithLandscapeElement(const wchar_t* name) : IDatasmithActorElement(name, Kind::Landscape) {}

  const wchar_t* GetHeightmap() const { return mHeightmap.c_str(); }
  void SetHeightmap(const wchar_t* path) { mHeightmap = path != nullptr ? path : L""; }
  const wchar_t* GetMaterial() const { return mMaterial.c_str(); }
  void SetMaterial(const wchar_t* materialName) { mMaterial = materialName != nullptr ? materialName : L""; }

private:
  std::wstring mHeightmap;
  std::wstring mMaterial;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_ACTORELEMENT_H
