//===- codecs/unreal/ds/Materials.cpp - Materials of the scene ------------===//
#include "codecs/unreal/ds/MaterialInstance.h"
#include "codecs/unreal/ds/PbrMaterial.h"

#include <stdexcept>

namespace unreal::ds {

// Fills the two kinds of material: an instance that collects shared properties, and a graph that
// owns its expressions. A graph expression is created by type, reached through the raw pointer
// handed back, and identified afterwards by its position in the list. An empty property is refused
// before the list changes.
void IDatasmithMaterialInstanceElement::AddProperty(const TSharedPtr<IDatasmithKeyValueProperty>& property) {
  if (!property)
    throw std::invalid_argument("AddProperty: empty property");
  mProperties.push_back(property);
}

const char* expressionTypeName(EDatasmithMaterialExpressionType type) {
  switch (type) {
  case EDatasmithMaterialExpressionType::ConstantBool: return "ConstantBool";
  case EDatasmithMaterialExpressionType::ConstantColor: return "ConstantColor";
  case EDatasmithMaterialExpressionType::ConstantScalar: return "ConstantScalar";
  case EDatasmithMaterialExpressionType::FunctionCall: return "FunctionCall";
  case EDatasmithMaterialExpressionType::Generic: return "Generic";
  case EDatasmithMaterialExpressionType::Texture: return "Texture";
  case EDatasmithMaterialExpressionType::TextureCoordinate: return "TextureCoordinate";
  }
  return "Unknown";
}

IDatasmithExpressionInput* IDatasmithMaterialExpression::GetInput(int32_t index) {
  if (index < 0 || index >= MAX_INPUTS)
    throw std::out_of_range("GetInput: input " + std::to_string(index) + " out of range");
  // Inputs are made on demand together with those below them: asking for index 2 while there are
  // none creates 0, 1 and 2.
  while (mInputs.size() <= static_cast<std::size_t>(index))
    mInputs.emplace_back();
  return &mInputs[static_cast<std::size_t>(index)];
}

IDatasmithMaterialExpression*
IDatasmithUEPbrMaterialElement::AddMaterialExpression(EDatasmithMaterialExpressionType type) {
  // The unique_ptr keeps the expression at a fixed address while the list grows, so the returned
  // pointer stays usable; the material keeps ownership.
  mExpressions.push_back(std::make_unique<IDatasmithMaterialExpression>(type));
  return mExpressions.back().get();
}

int32_t IDatasmithUEPbrMaterialElement::GetExpressionIndex(const IDatasmithMaterialExpression* expression) const {
  for (std::size_t i = 0; i < mExpressions.size(); ++i)
    if (mExpressions[i].get() == expression)
      return static_cast<int32_t>(i);
  // Matching is by address, so an expression of another material gives -1.
  return -1;
}

} // namespace unreal::ds
