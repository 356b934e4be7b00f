//===- codecs/unreal/LandscapeMaterial.cpp - The material of a terrain ----===//
#include "codecs/unreal/LandscapeMaterial.h"

#include "codecs/unreal/MaterialUtilities.h"
#include "codecs/unreal/PBRMaterialConverter.h"
#include "codecs/unreal/ds/SceneFactory.h"

#include "vrdx/Material.h"

#include <utility>
#include <vector>

namespace unreal {

PbrMaterialRef createLandscapeMaterial(UnrealPBRMaterialConverter& converter, const std::wstring& name,
                                       const std::shared_ptr<vrdx::Material>& material, double sizeX,
                                       double sizeY) {
  using Input = std::pair<Expression*, int32_t>;
  PbrMaterialRef element = ds::FDatasmithSceneFactory::CreateUEPbrMaterial(name.c_str());
  element->SetParentLabel(L"M_LandscapeMaster");

  // The coordinate index stays at the expression's default.
  Expression* coordinates = element->AddMaterialExpression(ds::EDatasmithMaterialExpressionType::TextureCoordinate);
  Expression* uv = addFunctionCallExpression(element, BREAK_OUT_FLOAT2_PATH, {coordinates});
  Expression* oneX = addScalarParameter(element, 1.0, L"");
  Expression* width = addScalarParameter(element, sizeX, L"LandscapeSizeX");
  Expression* dx = addGenericExpression(element, L"Divide", std::vector<Expression*>{oneX, width});
  Expression* u = addGenericExpression(element, L"Multiply", {Input{dx, 0}, Input{uv, 0}});
  Expression* oneY = addScalarParameter(element, 1.0, L"");
  Expression* height = addScalarParameter(element, sizeY, L"LandscapeSizeY");
  Expression* dy = addGenericExpression(element, L"Divide", std::vector<Expression*>{oneY, height});
  Expression* v = addGenericExpression(element, L"Multiply", {Input{dy, 0}, Input{uv, 1}});

  Expression* color = addTextureExpression(
      converter, element, firstValidTexture(material->diffuseMap(), defaultDiffuseTexture()).second, L"ColorMap",
      0, 1);
  addGenericExpression(element, L"AppendVector", std::vector<Expression*>{u, v})
      ->ConnectExpression(color->GetInputCoordinate(), 0);
  color->ConnectExpression(element->GetBaseColor(), 0);
  addScalarParameter(element, 1.0, L"")->ConnectExpression(element->GetRoughness(), 0);
  return element;
}

} // namespace unreal
