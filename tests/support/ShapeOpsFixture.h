//===- support/ShapeOpsFixture.h - A processor with a shape to operate on -===//
//
// The built-in shape operations run on a processor's current shape. This
// fixture makes a processor over a derivation context as the processor's
// own tests do, pushes one shape (the unit cube) on its shape stack,
// installs the shape-operation rows and calls them through the builtin
// dispatch with arguments pushed as a rule would push them.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_SHAPEOPSFIXTURE_H
#define VRD_TESTS_SUPPORT_SHAPEOPSFIXTURE_H

#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/shapeops/ShapeOps.h"
#include "core/shapes/Shape.h"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace vrdtest {

/// An enumeration constant argument (Scale, CenterSelector, ...) by value.
struct EnumArgument {
  int32_t mValue;
};

/// The texts of \p processor's error and warning records, each without the
/// prefix that names the running method and builtin.
inline std::vector<std::wstring> messageTexts(const Processor& processor) {
  std::vector<std::wstring> texts;
  for (const auto& record : processor.mErrors) {
    std::wstring text = record->message;
    const size_t method = text.find(L"] ");
    if (method != std::wstring::npos)
      text.erase(0, method + 2);
    const size_t builtin = text.find(L"(): ");
    if (builtin != std::wstring::npos)
      text.erase(0, builtin + 4);
    texts.push_back(std::move(text));
  }
  return texts;
}

class ShapeOpsFixture {
public:
  ShapeOpsFixture() : ShapeOpsFixture(vrdproc::makeContext()) {}
  /// The same over \p context (its resolve map and cache serve assets).
  explicit ShapeOpsFixture(std::shared_ptr<DerivationContext> context) : mProcessor(std::move(context), nullptr) {
    // The static core has no vrd::init to install the rows.
    static std::once_flag installed;
    std::call_once(installed, [] { ShapeOps::installRows(); });
    mProcessor.mShapeStack.push(std::make_unique<Shape>());
  }

  Processor& processor() { return mProcessor; }
  /// The current shape.
  Shape& shape() { return *mProcessor.mShapeStack.top(false); }

  /// Calls builtin \p name(\p types) with \p arguments pushed in order: bools
  /// and ints as ints, floating values as doubles, EnumArgument as the
  /// constant of that value, wide texts as strings.
  template <typename... Arguments> void call(const char* name, const char* types, Arguments... arguments) {
    const uint32_t row = BuiltinDispatch::findRow(name, types);
    if (row == kBuiltinCount)
      throw std::invalid_argument(std::string("no builtin ") + name + "(" + types + ")");
    (push(arguments), ...);
    mProcessor.callBuiltin(mProcessor.mOperandStack, row);
  }

  /// Calls the float reader \p name() and answers its result.
  double readFloat(const char* name) {
    call(name, "");
    return mProcessor.mOperandStack.popDouble();
  }
  /// Calls the bool reader \p name() and answers its result.
  bool readBool(const char* name) {
    call(name, "");
    return mProcessor.mOperandStack.popInt() != 0;
  }
  /// Calls the string reader \p name() and answers its result.
  std::wstring readText(const char* name) {
    call(name, "");
    return *mProcessor.mOperandStack.popObjectAs<std::wstring>();
  }

  /// The texts of the error and warning records, each without the prefix
  /// that names the running method and builtin.
  std::vector<std::wstring> messages() const { return messageTexts(mProcessor); }

private:
  template <typename T> void push(T value) {
    if constexpr (std::is_same_v<T, std::wstring> || std::is_same_v<T, const wchar_t*>) {
      mProcessor.mOperandStack.pushObject(StackObject(std::make_shared<std::wstring>(value)));
    } else if constexpr (std::is_same_v<T, EnumArgument>) {
      auto constant = std::make_shared<SRB::Enum>();
      constant->mValue = value.mValue;
      mProcessor.mOperandStack.pushObject(StackObject(constant));
    } else if constexpr (std::is_floating_point_v<T>)
      mProcessor.mOperandStack.pushDouble(static_cast<double>(value));
    else
      mProcessor.mOperandStack.pushInt(static_cast<int32_t>(value));
  }

  vrdproc::TestProcessor mProcessor;
};

/// The vertices of every mesh of \p shape in the initial shape's frame.
inline std::vector<util::Vector3<double>> placedVertices(const Shape& shape) {
  const util::Matrix<double> placement = shape.computeTrackingTransform();
  std::vector<util::Vector3<double>> points;
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes)
    for (const util::Vector3<double>& v : mesh->mVertexCoords) {
      util::Vector3<double> p;
      placement.transformPoint(p, v);
      points.push_back(p);
    }
  return points;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_SHAPEOPSFIXTURE_H
