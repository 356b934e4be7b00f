//===- codecs/unreal/ds/Logger.h - The layer's errors of one export -------===//
#ifndef VRD_CODECS_UNREAL_DS_LOGGER_H
#define VRD_CODECS_UNREAL_DS_LOGGER_H

#include <cstdint>
#include <string>
#include <vector>

namespace unreal::ds {

/// Errors of one scene export in three categories, each in adding order.
/// The scene exporter fills it with its own failures: a scene file that
/// cannot be written (general), a texture element whose file is missing
/// (texture), a mesh actor naming no mesh element of the scene (missing
/// asset). Used by one thread at a time (the caller waits while the worker
/// exports).
class FDatasmithLogger {
public:
  void AddGeneralError(const wchar_t* text) { mGeneral.emplace_back(orEmpty(text)); }
  void AddTextureError(const wchar_t* text) { mTexture.emplace_back(orEmpty(text)); }
  void AddMissingAssetError(const wchar_t* text) { mMissingAsset.emplace_back(orEmpty(text)); }

  int32_t GetGeneralErrorsCount() const { return count(mGeneral); }
  int32_t GetTextureErrorsCount() const { return count(mTexture); }
  int32_t GetMissingAssetErrorsCount() const { return count(mMissingAsset); }
  /// Each throws std::out_of_range outside [0, count).
  const wchar_t* GetGeneralError(int32_t index) const { return at(mGeneral, index); }
  const wchar_t* GetTextureError(int32_t index) const { return at(mTexture, index); }
  const wchar_t* GetMissingAssetError(int32_t index) const { return at(mMissingAsset, index); }

  void ResetGeneralErrors() { mGeneral.clear(); }
  void ResetTextureErrors() { mTexture.clear(); }
  void ResetMissingAssetErrors() { mMissingAsset.clear(); }

private:
  static const wchar_t* orEmpty(const wchar_t* text) { return text != nullptr ? text : L""; }
  static int32_t count(const std::vector<std::wstring>& list) { return static_cast<int32_t>(list.size()); }
  static const wchar_t* at(const std::vector<std::wstring>& list, int32_t index) {
    return list.at(static_cast<std::size_t>(index)).c_str();
  }

  std::vector<std::wstring> mGeneral;
  std::vector<std::wstring> mTexture;
  std::vector<std::wstring> mMissingAsset;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_LOGGER_H
