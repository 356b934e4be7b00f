//===- tests/codecs/unreal/ExpressionListing.h - Graphs as lists of texts -===//
//
// A graph material's expressions as texts in creation order, each with its
// kind, name, path, value and the sources of its inputs, and the transform
// graph every map's coordinates go through, for the tests of the graph
// builders and of the converters that use them.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_UNREAL_EXPRESSIONLISTING_H
#define VRD_TESTS_CODECS_UNREAL_EXPRESSIONLISTING_H

#include "codecs/unreal/ds/PbrMaterial.h"

#include <sstream>
#include <string>
#include <vector>

namespace vrdtest {

using unreal::ds::EDatasmithMaterialExpressionType;
using unreal::ds::IDatasmithUEPbrMaterialElement;

inline const std::wstring BREAK = L"/Engine/Functions/Engine_MaterialFunctions02/Utility/BreakOutFloat2Components";
inline const std::wstring MAKE = L"/Engine/Functions/Engine_MaterialFunctions02/Utility/MakeFloat2";
inline const std::wstring ROTATE = L"/Engine/Functions/Engine_MaterialFunctions02/Texturing/CustomRotator";

// One expression as "type|name|path or expression name|value|inputs", the
// inputs as "source.output" (source by position, "-" unconnected).
inline std::wstring describe(const IDatasmithUEPbrMaterialElement& m, int32_t index) {
  auto* e = m.GetExpression(index);
  std::wostringstream out;
  out << unreal::ds::expressionTypeName(e->GetExpressionType()) << L"|" << e->GetName() << L"|";
  switch (e->GetExpressionType()) {
  case EDatasmithMaterialExpressionType::FunctionCall: out << e->GetFunctionPathName(); break;
  case EDatasmithMaterialExpressionType::Generic: out << e->GetExpressionName(); break;
  default: break;
  }
  out << L"|";
  switch (e->GetExpressionType()) {
  case EDatasmithMaterialExpressionType::ConstantScalar: out << e->GetScalar(); break;
  case EDatasmithMaterialExpressionType::ConstantBool: out << (e->GetBool() ? L"true" : L"false"); break;
  case EDatasmithMaterialExpressionType::TextureCoordinate: out << e->GetCoordinateIndex(); break;
  default: break;
  }
  out << L"|";
  for (int32_t i = 0; i < e->GetInputCount(); ++i) {
    const auto& input = e->GetInputAt(i);
    if (i > 0)
      out << L",";
    if (input.GetExpression() == nullptr)
      out << L"-";
    else
      out << m.GetExpressionIndex(input.GetExpression()) << L"." << input.GetOutputIndex();
  }
  return out.str();
}

inline std::vector<std::wstring> describeFrom(const IDatasmithUEPbrMaterialElement& m, int32_t first) {
  std::vector<std::wstring> list;
  for (int32_t i = first; i < m.GetExpressionsCount(); ++i)
    list.push_back(describe(m, i));
  return list;
}

/// The transform graph built after \p base earlier expressions on the
/// coordinates at \p c, its constants named \p p and valued \p t.
inline std::vector<std::wstring> transformGraph(int base, int c, const std::wstring& p, const std::vector<std::wstring>& t) {
  const auto at = [base](int i) { return std::to_wstring(base + i); };
  return {
      L"FunctionCall||" + BREAK + L"||" + std::to_wstring(c) + L".0",
      L"ConstantScalar|||-1|",
      L"Generic||Multiply||" + at(0) + L".1," + at(1) + L".0",
      L"ConstantScalar|" + p + L"SU||" + t[0] + L"|",
      L"Generic||Multiply||" + at(0) + L".0," + at(3) + L".0",
      L"ConstantScalar|" + p + L"SV||" + t[1] + L"|",
      L"Generic||Multiply||" + at(2) + L".0," + at(5) + L".0",
      L"FunctionCall||" + MAKE + L"||" + at(4) + L".0," + at(6) + L".0",
      L"FunctionCall||" + MAKE + L"||",
      L"ConstantScalar|" + p + L"RW||" + t[4] + L"|",
      L"FunctionCall||" + ROTATE + L"||" + at(7) + L".0," + at(8) + L".0," + at(9) + L".0",
      L"FunctionCall||" + BREAK + L"||" + at(10) + L".0",
      L"ConstantScalar|" + p + L"TU||" + t[2] + L"|",
      L"Generic||Add||" + at(11) + L".0," + at(12) + L".0",
      L"ConstantScalar|" + p + L"TV||" + t[3] + L"|",
      L"Generic||Add||" + at(11) + L".1," + at(14) + L".0",
      L"ConstantScalar|||-1|",
      L"Generic||Multiply||" + at(15) + L".0," + at(16) + L".0",
      L"FunctionCall||" + MAKE + L"||" + at(13) + L".0," + at(17) + L".0",
  };
}

/// One input of a material or a sampler's coordinates as "source.output"
/// ("-" unconnected).
inline std::wstring sourceOf(const IDatasmithUEPbrMaterialElement& m, const unreal::ds::IDatasmithExpressionInput& in) {
  if (in.GetExpression() == nullptr)
    return L"-";
  return std::to_wstring(m.GetExpressionIndex(in.GetExpression())) + L"." + std::to_wstring(in.GetOutputIndex());
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_UNREAL_EXPRESSIONLISTING_H
