//===- codecs/unreal/ds/PbrMaterial.h - Expression-graph materials --------===//
#ifndef VRD_CODECS_UNREAL_DS_PBRMATERIAL_H
#define VRD_CODECS_UNREAL_DS_PBRMATERIAL_H

#include "codecs/unreal/ds/Colors.h"
#include "codecs/unreal/ds/MaterialInstance.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace unreal::ds {

class IDatasmithMaterialExpression;

/// The kinds of expression a material creates; the numbers are the ones the
/// converters pass.
enum class EDatasmithMaterialExpressionType : uint8_t {
  ConstantBool = 0,
  ConstantColor = 1,
  ConstantScalar = 2,
  FunctionCall = 4,
  Generic = 5,
  Texture = 6,
  TextureCoordinate = 7,
};

/// The text of a kind ("FunctionCall"), or "Unknown".
const char* expressionTypeName(EDatasmithMaterialExpressionType type);

/// An input of an expression or of a material: unconnected, or fed by one
/// output of one expression of the same material.
class IDatasmithExpressionInput {
public:
  IDatasmithMaterialExpression* GetExpression() const { return mExpression; }
  int32_t GetOutputIndex() const { return mOutputIndex; }
  void SetExpression(IDatasmithMaterialExpression* expression) { mExpression = expression; }
  void SetOutputIndex(int32_t index) { mOutputIndex = index; }

private:
  IDatasmithMaterialExpression* mExpression = nullptr;
  int32_t mOutputIndex = 0;
};

/// One node of a material's graph, owned by its material. Every kind carries
/// every field; the scene writer writes the fields of its kind.
class IDatasmithMaterialExpression {
public:
  /// The largest number of inputs an expression may have.
  static constexpr int32_t MAX_INPUTS = 64;

  explicit IDatasmithMaterialExpression(EDatasmithMaterialExpressionType type) : mType(type) {}
  IDatasmithMaterialExpression(const IDatasmithMaterialExpression&) = delete;
  IDatasmithMaterialExpression& operator=(const IDatasmithMaterialExpression&) = delete;

  EDatasmithMaterialExpressionType GetExpressionType() const { return mType; }
  const wchar_t* GetName() const { return mName.c_str(); }
  void SetName(const wchar_t* name) { mName = name != nullptr ? name : L""; }

  /// Generic expressions: the engine expression they stand for ("Multiply").
  const wchar_t* GetExpressionName() const { return mExpressionName.c_str(); }
  void SetExpressionName(const wchar_t* name) { mExpressionName = name != nullptr ? name : L""; }
  /// Function calls: the path of the called function.
  const wchar_t* GetFunctionPathName() const { return mFunctionPathName.c_str(); }
  void SetFunctionPathName(const wchar_t* path) { mFunctionPathName = path != nullptr ? path : L""; }
  /// Texture coordinates: the UV channel.
  int32_t GetCoordinateIndex() const { return mCoordinateIndex; }
  void SetCoordinateIndex(int32_t index) { mCoordinateIndex = index; }
  float GetScalar() const { return mScalar; }
  void SetScalar(float value) { mScalar = value; }
  bool GetBool() const { return mBool; }
  void SetBool(bool value) { mBool = value; }
  const FLinearColor& GetColor() const { return mColor; }
  void SetColor(const FLinearColor& color) { mColor = color; }
  /// Textures: the name of the texture element sampled.
  const wchar_t* GetTexturePathName() const { return mTexturePathName.c_str(); }
  void SetTexturePathName(const wchar_t* name) { mTexturePathName = name != nullptr ? name : L""; }
  /// Textures: the coordinates they sample at.
  IDatasmithExpressionInput& GetInputCoordinate() { return mInputCoordinate; }
  const IDatasmithExpressionInput& GetInputCoordinate() const { return mInputCoordinate; }

  /// The \p index-th input, made (with the ones before it) on first use;
  /// throws std::out_of_range outside [0, MAX_INPUTS).
  IDatasmithExpressionInput* GetInput(int32_t index);
  /// The number of inputs made so far.
  int32_t GetInputCount() const { return static_cast<int32_t>(mInputs.size()); }
  /// The \p index-th input made so far; throws std::out_of_range.
  const IDatasmithExpressionInput& GetInputAt(int32_t index) const {
    return mInputs.at(static_cast<std::size_t>(index));
  }

  /// Feeds \p input from output \p outputIndex of this expression.
  void ConnectExpression(IDatasmithExpressionInput& input, int32_t outputIndex = 0) {
    input.SetExpression(this);
    input.SetOutputIndex(outputIndex);
  }

private:
  EDatasmithMaterialExpressionType mType;
  std::wstring mName;
  std::wstring mExpressionName;
  std::wstring mFunctionPathName;
  int32_t mCoordinateIndex = 0;
  float mScalar = 0.0f;
  bool mBool = false;
  FLinearColor mColor;
  std::wstring mTexturePathName;
  IDatasmithExpressionInput mInputCoordinate;
  // A deque keeps handed-out inputs in place while more are made.
  std::deque<IDatasmithExpressionInput> mInputs;
};

/// A material described by its graph of expressions, which it owns and keeps
/// in creation order. Blend mode and two-sided flag start at 0 and false.
class IDatasmithUEPbrMaterialElement : public IDatasmithBaseMaterialElement {
public:
  explicit IDatasmithUEPbrMaterialElement(const wchar_t* name)
      : IDatasmithBaseMaterialElement(name, Kind::UEPbrMaterial) {}

  const wchar_t* GetParentLabel() const { return mParentLabel.c_str(); }
  void SetParentLabel(const wchar_t* label) { mParentLabel = label != nullptr ? label : L""; }
  int32_t GetBlendMode() const { return mBlendMode; }
  void SetBlendMode(int32_t mode) { mBlendMode = mode; }
  bool GetTwoSided() const { return mTwoSided; }
  void SetTwoSided(bool twoSided) { mTwoSided = twoSided; }

  /// A new expression of \p type, owned by this material (never null).
  IDatasmithMaterialExpression* AddMaterialExpression(EDatasmithMaterialExpressionType type);
  int32_t GetExpressionsCount() const { return static_cast<int32_t>(mExpressions.size()); }
  /// Throws std::out_of_range outside [0, count).
  IDatasmithMaterialExpression* GetExpression(int32_t index) const {
    return mExpressions.at(static_cast<std::size_t>(index)).get();
  }
  /// The position of \p expression in this material, or -1 when it is not
  /// one of this material's.
  int32_t GetExpressionIndex(const IDatasmithMaterialExpression* expression) const;

  IDatasmithExpressionInput& GetBaseColor() { return mBaseColor; }
  IDatasmithExpressionInput& GetMetallic() { return mMetallic; }
  IDatasmithExpressionInput& GetRoughness() { return mRoughness; }
  IDatasmithExpressionInput& GetEmissiveColor() { return mEmissiveColor; }
  IDatasmithExpressionInput& GetOpacity() { return mOpacity; }
  IDatasmithExpressionInput& GetNormal() { return mNormal; }
  const IDatasmithExpressionInput& GetBaseColor() const { return mBaseColor; }
  const IDatasmithExpressionInput& GetMetallic() const { return mMetallic; }
  const IDatasmithExpressionInput& GetRoughness() const { return mRoughness; }
  const IDatasmithExpressionInput& GetEmissiveColor() const { return mEmissiveColor; }
  const IDatasmithExpressionInput& GetOpacity() const { return mOpacity; }
  const IDatasmithExpressionInput& GetNormal() const { return mNormal; }

private:
  std::wstring mParentLabel;
  int32_t mBlendMode = 0;
  bool mTwoSided = false;
  std::vector<std::unique_ptr<IDatasmithMaterialExpression>> mExpressions;
  IDatasmithExpressionInput mBaseColor;
  IDatasmithExpressionInput mMetallic;
  IDatasmithExpressionInput mRoughness;
  IDatasmithExpressionInput mEmissiveColor;
  IDatasmithExpressionInput mOpacity;
  IDatasmithExpressionInput mNormal;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_PBRMATERIAL_H
