//===- codecs/usd/usdio/ShadeAuthoring.cpp - Materials, shaders, connections ===//
#include "codecs/usd/usdio/ShadeAuthoring.h"

#include <stdexcept>

namespace usdio {

// Writes shading prims and their properties into a stage's authored layer: a shader's output must
// be created before an input or a material's surface output is connected to it, since connecting
// checks that the output exists.
Prim defineMaterial(Stage& stage, const Path& path) {
  return stage.definePrim(path, "Material");
}

Prim defineShader(Stage& stage, const Path& path) {
  return stage.definePrim(path, "Shader");
}

void setShaderId(const Prim& shader, const std::string& id) {
  AttributeSpec& attribute = shader.createAttribute("info:id", "token", false, Variability::Uniform);
  setDefault(attribute, Value::fromToken(id));
}

AttributeSpec& createInput(const Prim& prim, const std::string& name, const std::string& typeName) {
  return prim.createAttribute("inputs:" + name, typeName);
}

AttributeSpec& createOutput(const Prim& prim, const std::string& name, const std::string& typeName) {
  return prim.createAttribute("outputs:" + name, typeName);
}

void connectToSource(AttributeSpec& input, const Prim& source, const std::string& outputName) {
  const std::string output = "outputs:" + outputName;
  // Checked before the input is touched, so a throw leaves its connections as they were. Validity
  // comes first because getAttribute() throws std::logic_error on a prim without a spec.
  if (!source.isValid() || source.getAttribute(output) == nullptr)
    throw std::invalid_argument("no output '" + output + "' on " + source.getPath().getText() + " for '" + input.name +
                                "'");
  input.connections.setExplicit({source.getPath().appendProperty(output)});
}

// The material's output is created before the shader's is checked, so it stays when
// connectToSource() throws.
void setSurfaceOutput(const Prim& material, const Prim& shader, const std::string& outputName) {
  connectToSource(createOutput(material, "surface", "token"), shader, outputName);
}

} // namespace usdio
