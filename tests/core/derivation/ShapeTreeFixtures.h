//===- tests/core/derivation/ShapeTreeFixtures.h - Small shape trees ------===//
#ifndef VRD_TESTS_CORE_DERIVATION_SHAPETREEFIXTURES_H
#define VRD_TESTS_CORE_DERIVATION_SHAPETREEFIXTURES_H

#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/shapes/Shape.h"
#include "vrdx/ReportEntries.h"
#include "vrdx/SRLError.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

/// A context whose root shape is a new record.
inline std::shared_ptr<DerivationContext> makeDerivationContext() {
  auto context = std::make_shared<DerivationContext>();
  context->mRootShape = std::make_unique<Shape>();
  return context;
}

/// A successor of \p parent entered as the derivation does it: a child copy,
/// entered under the parent and made pending.
inline Shape* addChild(ShapeTree& tree, Shape* parent) {
  Shape* child = new Shape(*parent, true);
  tree.addShape(parent, child);
  tree.addPending(child);
  return child;
}

/// An error record holding only \p message.
inline std::shared_ptr<vrdx::SRLError> errorRecord(const std::wstring& message) {
  auto error = std::make_shared<vrdx::SRLError>();
  error->message = message;
  return error;
}

/// A report's shared text.
inline vrdx::ReportText reportText(const std::wstring& s) {
  return std::make_shared<const std::wstring>(s);
}

/// Names for the shapes of a tree, to compare walks as text.
class ShapeNames {
public:
  void name(const Shape* shape, const std::string& name) { mNames[shape] = name; }
  std::vector<std::string> of(const std::vector<const Shape*>& shapes) const {
    std::vector<std::string> out;
    for (const Shape* shape : shapes)
      out.push_back(mNames.count(shape) != 0 ? mNames.at(shape) : "?");
    return out;
  }

private:
  std::map<const Shape*, std::string> mNames;
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_DERIVATION_SHAPETREEFIXTURES_H
