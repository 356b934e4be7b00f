//===- core/materials/CoreShader.h - The implementation of vrdx::Shader ---===//
#ifndef VRD_CORE_MATERIALS_CORESHADER_H
#define VRD_CORE_MATERIALS_CORESHADER_H

#include "util/Shader.h"
#include "vrdx/Shader.h"

namespace vrdx {

/// Every vrdx::Shader: one util::Shader value and nothing else.
class CoreShader final : public Shader {
public:
  // Explicit, so that a util::Shader does not turn into a CoreShader unnoticed. The value is
  // stored as a member copy.
  explicit CoreShader(const util::Shader& shader) : mShader(shader) {}
  ~CoreShader() override;

  bool operator==(const ComparableContent& other) const override;
  bool equals(const ComparableContent& other) const override;
  bool operator!=(const ComparableContent& other) const override;
  bool operator<(const ComparableContent& other) const override;

  const std::wstring& getName() const override;
  uint64_t getKeyIndex(const std::wstring& name) const override;
  bool hasKey(const std::wstring& name) const override;
  std::vector<std::wstring> getKeyNames() const override;

  // Writable access for ShaderBuilder, which adds keys and sets the name through it. The reference
  // is valid only as long as this object lives.
  util::Shader& getShader() { return mShader; }
  const util::Shader& getShader() const { return mShader; }

private:
  // Equality and order are both decided by this member alone.
  util::Shader mShader;
};

} // namespace vrdx

#endif // VRD_CORE_MATERIALS_CORESHADER_H
