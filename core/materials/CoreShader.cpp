//===- core/materials/CoreShader.cpp - The implementation of vrdx::Shader -===//
#include "core/materials/CoreShader.h"

#include "vrdx/ShaderBuilder.h"

#include <typeinfo>

namespace vrdx {

// Key function: the one type_info of vrdx::Shader lives in the core.
Shader::~Shader() = default;

// Each call makes a new object, so two results differ as pointers and have to be compared by
// value.
std::shared_ptr<Shader> Shader::getDefault() {
  return std::make_shared<CoreShader>(util::Shader::getDefaultShader());
}

CoreShader::~CoreShader() = default;

bool CoreShader::operator==(const ComparableContent& other) const {
  // The pointer cast gives null for other content, which then compares as unequal instead of
  // throwing.
  const auto* shader = dynamic_cast<const CoreShader*>(&other);
  return shader != nullptr && shader->mShader == mShader;
}

bool CoreShader::equals(const ComparableContent& other) const {
  return *this == other;
}

bool CoreShader::operator!=(const ComparableContent& other) const {
  return !(*this == other);
}

bool CoreShader::operator<(const ComparableContent& other) const {
  // Checked: the order of a shader against other content has no meaning.
  const auto& shader = dynamic_cast<const CoreShader&>(other);
  return util::detail::ShaderContainer::less(mShader.getDefinition(), shader.mShader.getDefinition());
}

const std::wstring& CoreShader::getName() const {
  return mShader.getName();
}

uint64_t CoreShader::getKeyIndex(const std::wstring& name) const {
  return mShader.getKeyIndex(name);
}

bool CoreShader::hasKey(const std::wstring& name) const {
  return mShader.hasKey(name);
}

std::vector<std::wstring> CoreShader::getKeyNames() const {
  return mShader.getKeyNames();
}

// Building starts from the default shader, so added keys come on top of its definition.
ShaderBuilder::ShaderBuilder() : mShader(std::make_unique<CoreShader>(util::Shader::getDefaultShader())) {}

ShaderBuilder::~ShaderBuilder() = default;

uint64_t ShaderBuilder::addKey(const std::wstring& name, Shader::KeyType type, uint64_t count) {
  // A type outside the range is added as an integer key. The cast needs both enumerations to
  // number their types alike.
  const bool known = type >= Shader::KT_INT && type <= Shader::KT_TEXTURE;
  return mShader->getShader().addKey(name, known ? static_cast<util::ShaderKeyType>(type) : util::KT_INT, count);
}

void ShaderBuilder::setName(const std::wstring& name) {
  mShader->getShader().setName(name);
}

// The builder's shader is copied, so building can go on afterwards. The warnings argument is left
// untouched.
std::shared_ptr<Shader> ShaderBuilder::createShared(std::wstring* /*warnings*/) const {
  return std::make_shared<CoreShader>(mShader->getShader());
}

std::shared_ptr<Shader> ShaderBuilder::createSharedAndReset(std::wstring* /*warnings*/) {
  // The replacement is made first: if that throws, the builder still has its shader. Afterwards
  // the old one is handed over without a copy.
  auto next = std::make_unique<CoreShader>(util::Shader::getDefaultShader());
  std::shared_ptr<Shader> built(std::move(mShader));
  mShader = std::move(next);
  return built;
}

} // namespace vrdx
