//===- support/TestInitialShapes.h - Initial shapes with nothing in them --===//
#ifndef VRD_TESTS_SUPPORT_TESTINITIALSHAPES_H
#define VRD_TESTS_SUPPORT_TESTINITIALSHAPES_H

#include "vrd/InitialShape.h"
#include "vrdx/InitialShape.h"

#include <memory>
#include <string>

namespace vrdtest {

/// An initial shape (of the kind \p Base) with nothing in it.
template <typename Base> class EmptyInitialShapeOf : public Base {
public:
  char* toXML(char* result, size_t* /*resultSize*/, vrd::Status* /*stat*/) const override { return result; }
  const wchar_t* getRuleFile() const override { return L""; }
  const wchar_t* getStartRule() const override { return L""; }
  const wchar_t* getName() const override { return L""; }
  int32_t getRandomSeed() const override { return 0; }
  const vrd::AttributeMap* getAttributeMap() const override { return nullptr; }
  const vrd::ResolveMap* getResolveMap() const override { return nullptr; }
  const wchar_t* getKey() const override { return L""; }
};

/// An initial shape of the extension type, with nothing in it.
class EmptyInitialShape : public EmptyInitialShapeOf<vrdx::InitialShape> {
public:
  std::shared_ptr<vrdx::Geometry> getGeometry() const override { return nullptr; }
  const std::wstring& getGeometryWarnings() const override { return mWarnings; }
  const vrdx::ResolveMap* getExtResolveMap() const override { return nullptr; }

private:
  std::wstring mWarnings;
};

/// A host-API initial shape that is not the extension type.
using ForeignInitialShape = EmptyInitialShapeOf<vrd::InitialShape>;

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_TESTINITIALSHAPES_H
