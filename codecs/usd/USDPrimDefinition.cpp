//===- codecs/usd/USDPrimDefinition.cpp - Prims defined below a known parent ===//
#include "codecs/usd/USDPrimDefinition.h"

#include "codecs/usd/usdio/GeomAuthoring.h"

#include <stdexcept>

namespace usd {

namespace {

// Writes prims straight into the spec of a parent the caller already holds, without going through
// the stage. The material subset is built on defineChild, so defining it again under the same name
// reuses the child and sets its attributes anew.
void setUniformToken(const usdio::Prim& prim, const std::string& name, const std::string& token) {
  usdio::setDefault(prim.createAttribute(name, "token", false, usdio::Variability::Uniform),
                    usdio::Value::fromToken(token));
}

} // namespace

usdio::Prim defineChild(const usdio::Prim& parent, const std::string& name, const std::string& typeName,
                        bool unique) {
  // Checked before the spec is touched, so a refused name leaves the parent unchanged.
  if (!usdio::isValidIdentifier(name))
    throw std::invalid_argument("invalid prim name '" + name + "' below " + parent.getPath().getText());
  usdio::PrimSpec& spec = parent.spec();
  // With unique set no search is made, so a name already present would gain a second sibling.
  usdio::PrimSpec* child = unique ? nullptr : spec.findChild(name);
  if (child == nullptr) {
    usdio::PrimSpec fresh;
    fresh.name = name;
    child = &spec.children.emplace_back(std::move(fresh));
  }
  child->specifier = usdio::Specifier::Def;
  // An empty type name keeps the type an existing child already has.
  if (!typeName.empty())
    child->typeName = typeName;
  return usdio::Prim(child, parent.getPath().appendChild(name));
}

usdio::Prim defineMaterialBindSubset(const usdio::Prim& mesh, const std::string& name, std::vector<int32_t> faces,
                                     const usdio::Path& material) {
  const usdio::Prim subset = defineChild(mesh, name, "GeomSubset");
  setUniformToken(subset, "elementType", "face");
  setUniformToken(subset, "familyName", "materialBind");
  // The indices are widened to 64 bits for the value's storage, while the declared type stays
  // "int[]".
  usdio::setDefault(subset.createAttribute("indices", "int[]"),
                    usdio::Value::make("int[]", std::vector<int64_t>(faces.begin(), faces.end())));
  usdio::bindMaterial(subset, material);
  return subset;
}

} // namespace usd
