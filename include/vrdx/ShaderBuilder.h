//===- vrdx/ShaderBuilder.h - Builds shader definitions -------------------===//
#ifndef VRDX_SHADERBUILDER_H
#define VRDX_SHADERBUILDER_H

#include "vrd/Export.h"
#include "vrdx/Shader.h"
#include "vrdx/SharedPtrBuilder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vrdx {

class CoreShader;

/// Builds a shader starting from a copy of the process-wide default shader
/// (after start-up the built-in shader, so built shaders keep its keys and
/// ids). Used by one thread at a time.
class VRD_API ShaderBuilder : public SharedPtrBuilder<Shader> {
public:
  ShaderBuilder();
  ShaderBuilder(const ShaderBuilder&) = delete;
  ShaderBuilder& operator=(const ShaderBuilder&) = delete;

  /// Adds a key and answers its id (see util::Shader::addKey for the
  /// errors); a type outside 0-4 adds a KT_INT key.
  uint64_t addKey(const std::wstring& name, Shader::KeyType type, uint64_t count);
  void setName(const std::wstring& name);

  /// A new shader on the current definition; the builder is unchanged.
  std::shared_ptr<Shader> createShared(std::wstring* warnings = nullptr) const override;
  /// Hands the shader under construction over and starts again on the
  /// default shader.
  std::shared_ptr<Shader> createSharedAndReset(std::wstring* warnings = nullptr) override;
  virtual ~ShaderBuilder();

private:
  std::unique_ptr<CoreShader> mShader;
};

} // namespace vrdx

#endif // VRDX_SHADERBUILDER_H
