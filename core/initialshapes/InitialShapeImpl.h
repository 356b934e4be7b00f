//===- core/initialshapes/InitialShapeImpl.h - The core's initial shape ---===//
#ifndef VRD_CORE_INITIALSHAPES_INITIALSHAPEIMPL_H
#define VRD_CORE_INITIALSHAPES_INITIALSHAPEIMPL_H

#include "vrdx/InitialShape.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vrd {

class InitialShapeBuilderImpl;

/// A finished initial shape: read by many threads, changed only by its lazily
/// made key. Made by InitialShapeBuilderImpl; released with destroy().
class InitialShapeImpl final : public vrdx::InitialShape {
public:
  char* toXML(char* result, size_t* resultSize, Status* stat = nullptr) const override;

  const wchar_t* getRuleFile() const override { return mRuleFile.c_str(); }
  const wchar_t* getStartRule() const override { return mStartRule.c_str(); }
  const wchar_t* getName() const override { return mName.c_str(); }
  int32_t getRandomSeed() const override { return mRandomSeed; }
  /// The resolved attributes when there are any, else the given ones.
  const AttributeMap* getAttributeMap() const override;
  const ResolveMap* getResolveMap() const override { return mResolveMap; }
  /// The string under "/cache/key" of the attributes, else a memory URI of
  /// this object with the extension ".is" and a fragment holding a serial
  /// that no other shape of the process ever gets: a shape allocated where a
  /// destroyed one lived must not find the old one's cached trees.
  const wchar_t* getKey() const override;

  std::shared_ptr<vrdx::Geometry> getGeometry() const override { return mGeometry; }
  const std::wstring& getGeometryWarnings() const override { return mGeometryWarnings; }
  const vrdx::ResolveMap* getExtResolveMap() const override { return mExtResolveMap; }

private:
  friend class InitialShapeBuilderImpl;

  InitialShapeImpl() = default;
  /// The copy has a geometry object of its own over the same meshes and a
  /// deep copy of the resolved attributes; the given attributes and the
  /// resolve map are the same pointers.
  InitialShapeImpl(const InitialShapeImpl& other);
  InitialShapeImpl& operator=(const InitialShapeImpl&) = delete;
  ~InitialShapeImpl() override;

  /// Stores the resolve map in both views.
  void setResolveMap(const ResolveMap* resolveMap);
  /// Takes over \p attributes as the resolved attributes (destroying the
  /// previous ones) and forgets the given map.
  void setResolvedAttributes(const AttributeMap* attributes);
  /// Keeps \p attributes (not owned) and destroys the resolved ones.
  void setGivenAttributes(const AttributeMap* attributes);

  std::shared_ptr<vrdx::Geometry> mGeometry;
  std::wstring mGeometryWarnings;
  std::wstring mRuleFile;
  std::wstring mStartRule;
  int32_t mRandomSeed = 0;
  std::wstring mName;
  const ResolveMap* mResolveMap = nullptr;
  /// The same map as the extension view; null for a map the core did not make.
  const vrdx::ResolveMap* mExtResolveMap = nullptr;
  const AttributeMap* mGivenAttributes = nullptr;
  const AttributeMap* mResolvedAttributes = nullptr;
  mutable std::mutex mKeyMutex;
  mutable std::wstring mKey;
};

} // namespace vrd

#endif // VRD_CORE_INITIALSHAPES_INITIALSHAPEIMPL_H
