//===- codecs/unreal/ds/SceneXml.cpp - The scene file's XML ---------------===//
#include "codecs/unreal/ds/SceneXml.h"

#include "codecs/unreal/ds/PbrMaterial.h"
#include "codecs/unreal/ds/Scene.h"

#include "util/StringConversion.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <system_error>

namespace unreal::ds {

namespace {

bool isXmlChar(wchar_t c) {
  if (c < 0x20)
    return c == 0x09 || c == 0x0A || c == 0x0D;
  if (c >= 0xD800 && c <= 0xDFFF)
    return false;
  return c != 0xFFFE && c != 0xFFFF && static_cast<uint32_t>(c) <= 0x10FFFF;
}

// The shortest text that reads back as the float.
std::string floatText(float value) {
  if (std::isnan(value))
    return "nan";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  char buffer[64];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

class Writer {
public:
  explicit Writer(std::string& out) : mOut(out) {}

  void open(int depth, const char* element) {
    indent(depth);
    mOut += '<';
    mOut += element;
  }
  void attribute(const char* name, std::wstring_view value) { raw(name, escapeXml(value)); }
  void attribute(const char* name, const wchar_t* value) { attribute(name, std::wstring_view(value)); }
  void attribute(const char* name, int64_t value) { raw(name, std::to_string(value)); }
  void attribute(const char* name, bool value) { raw(name, value ? "true" : "false"); }
  void attribute(const char* name, float value) { raw(name, floatText(value)); }
  void endEmpty() { mOut += "/>\n"; }
  void endOpen() { mOut += ">\n"; }
  void close(int depth, const char* element) {
    indent(depth);
    mOut += "</";
    mOut += element;
    mOut += ">\n";
  }

private:
  void raw(const char* name, const std::string& value) {
    mOut += ' ';
    mOut += name;
    mOut += "=\"";
    mOut += value;
    mOut += '"';
  }
  void indent(int depth) { mOut.append(static_cast<std::size_t>(depth), ' '); }

  std::string& mOut;
};

void writeNamed(Writer& w, int depth, const char* element, const IDatasmithElement& e) {
  w.open(depth, element);
  w.attribute("name", e.GetName());
  w.attribute("label", e.GetLabel());
}

void writeTexture(Writer& w, const IDatasmithTextureElement& t) {
  writeNamed(w, 1, "Texture", t);
  w.attribute("file", t.GetFile());
  w.attribute("textureMode", int64_t(t.GetTextureMode()));
  w.attribute("firstFlag", t.GetFirstFlagSetting());
  w.attribute("secondFlag", t.GetSecondFlagSetting());
  w.attribute("colorSpace", int64_t(t.GetColorSpace()));
  w.endEmpty();
}

void writeInstance(Writer& w, const IDatasmithMaterialInstanceElement& m) {
  writeNamed(w, 1, "MaterialInstance", m);
  w.attribute("materialType", int64_t(m.GetMaterialType()));
  w.attribute("quality", int64_t(m.GetQuality()));
  w.attribute("customMaterialPath", m.GetCustomMaterialPathName());
  if (m.GetPropertiesCount() == 0) {
    w.endEmpty();
    return;
  }
  w.endOpen();
  for (int32_t i = 0; i < m.GetPropertiesCount(); ++i) {
    const IDatasmithKeyValueProperty& p = *m.GetProperty(i);
    writeNamed(w, 2, "KeyValueProperty", p);
    w.attribute("type", int64_t(p.GetPropertyType()));
    w.attribute("value", p.GetValue());
    w.endEmpty();
  }
  w.close(1, "MaterialInstance");
}

using ExpressionIndices = std::map<const IDatasmithMaterialExpression*, int32_t>;

// Unconnected inputs carry no expression; one fed by an expression of
// another material carries -1.
void writeInput(Writer& w, int depth, const char* element, const IDatasmithExpressionInput& input,
                const ExpressionIndices& indices, int32_t index) {
  w.open(depth, element);
  if (index >= 0)
    w.attribute("index", int64_t(index));
  if (input.GetExpression() != nullptr) {
    const auto found = indices.find(input.GetExpression());
    w.attribute("expression", int64_t(found == indices.end() ? -1 : found->second));
    w.attribute("output", int64_t(input.GetOutputIndex()));
  }
  w.endEmpty();
}

void writeExpression(Writer& w, const IDatasmithMaterialExpression& e, int32_t index,
                     const ExpressionIndices& indices) {
  w.open(2, "Expression");
  w.attribute("index", int64_t(index));
  w.attribute("type", std::wstring(util::toUTF16FromUTF8(expressionTypeName(e.GetExpressionType()))));
  w.attribute("name", e.GetName());
  bool coordinate = false;
  switch (e.GetExpressionType()) {
  case EDatasmithMaterialExpressionType::ConstantBool: w.attribute("value", e.GetBool()); break;
  case EDatasmithMaterialExpressionType::ConstantColor:
    w.attribute("r", e.GetColor().R);
    w.attribute("g", e.GetColor().G);
    w.attribute("b", e.GetColor().B);
    w.attribute("a", e.GetColor().A);
    break;
  case EDatasmithMaterialExpressionType::ConstantScalar: w.attribute("value", e.GetScalar()); break;
  case EDatasmithMaterialExpressionType::FunctionCall: w.attribute("functionPath", e.GetFunctionPathName()); break;
  case EDatasmithMaterialExpressionType::Generic: w.attribute("expressionName", e.GetExpressionName()); break;
  case EDatasmithMaterialExpressionType::Texture:
    w.attribute("texturePath", e.GetTexturePathName());
    coordinate = e.GetInputCoordinate().GetExpression() != nullptr;
    break;
  case EDatasmithMaterialExpressionType::TextureCoordinate:
    w.attribute("coordinateIndex", int64_t(e.GetCoordinateIndex()));
    break;
  }
  if (!coordinate && e.GetInputCount() == 0) {
    w.endEmpty();
    return;
  }
  w.endOpen();
  if (coordinate)
    writeInput(w, 3, "Coordinate", e.GetInputCoordinate(), indices, -1);
  for (int32_t i = 0; i < e.GetInputCount(); ++i)
    writeInput(w, 3, "Input", e.GetInputAt(i), indices, i);
  w.close(2, "Expression");
}

void writePbr(Writer& w, const IDatasmithUEPbrMaterialElement& m) {
  writeNamed(w, 1, "UEPbrMaterial", m);
  w.attribute("parentLabel", m.GetParentLabel());
  w.attribute("blendMode", int64_t(m.GetBlendMode()));
  w.attribute("twoSided", m.GetTwoSided());
  w.endOpen();
  ExpressionIndices indices;
  for (int32_t i = 0; i < m.GetExpressionsCount(); ++i)
    indices.emplace(m.GetExpression(i), i);
  for (int32_t i = 0; i < m.GetExpressionsCount(); ++i)
    writeExpression(w, *m.GetExpression(i), i, indices);
  const std::pair<const char*, const IDatasmithExpressionInput*> inputs[] = {
      {"BaseColor", &m.GetBaseColor()},         {"Metallic", &m.GetMetallic()}, {"Roughness", &m.GetRoughness()},
      {"EmissiveColor", &m.GetEmissiveColor()}, {"Opacity", &m.GetOpacity()},   {"Normal", &m.GetNormal()}};
  for (const auto& [element, input] : inputs)
    if (input->GetExpression() != nullptr)
      writeInput(w, 2, element, *input, indices, -1);
  w.close(1, "UEPbrMaterial");
}

void writeMesh(Writer& w, const IDatasmithMeshElement& m) {
  writeNamed(w, 1, "StaticMesh", m);
  w.attribute("file", m.GetFile());
  if (m.GetMaterialSlotCount() == 0) {
    w.endEmpty();
    return;
  }
  w.endOpen();
  for (int32_t i = 0; i < m.GetMaterialSlotCount(); ++i) {
    const auto& [id, name] = m.GetMaterialSlotAt(i);
    w.open(2, "Material");
    w.attribute("id", int64_t(id));
    w.attribute("name", std::wstring_view(name));
    w.endEmpty();
  }
  w.close(1, "StaticMesh");
}

} // namespace

std::string escapeXml(std::wstring_view text) {
  std::wstring escaped;
  escaped.reserve(text.size());
  for (wchar_t c : text) {
    switch (c) {
    case L'&': escaped += L"&amp;"; break;
    case L'<': escaped += L"&lt;"; break;
    case L'>': escaped += L"&gt;"; break;
    case L'"': escaped += L"&quot;"; break;
    case L'\'': escaped += L"&apos;"; break;
    // Written as references, so attribute-value normalisation keeps them.
    case L'\t': escaped += L"&#9;"; break;
    case L'\n': escaped += L"&#10;"; break;
    case L'\r': escaped += L"&#13;"; break;
    default: escaped += isXmlChar(c) ? c : L'\xFFFD';
    }
  }
  return util::toUTF8FromUTF16(escaped);
}

std::string writeSceneXml(const IDatasmithScene& scene) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  Writer w(out);
  writeNamed(w, 0, "DatasmithScene", scene);
  w.attribute("format", L"vrd-datasmith-scene");
  w.attribute("version", int64_t(1));
  w.endOpen();
  for (int32_t i = 0; i < scene.GetTexturesCount(); ++i)
    writeTexture(w, *scene.GetTexture(i));
  for (int32_t i = 0; i < scene.GetMaterialsCount(); ++i) {
    const IDatasmithBaseMaterialElement& m = *scene.GetMaterial(i);
    if (m.GetMaterialKind() == IDatasmithBaseMaterialElement::Kind::MaterialInstance)
      writeInstance(w, static_cast<const IDatasmithMaterialInstanceElement&>(m));
    else
      writePbr(w, static_cast<const IDatasmithUEPbrMaterialElement&>(m));
  }
  for (int32_t i = 0; i < scene.GetMeshesCount(); ++i)
    writeMesh(w, *scene.GetMesh(i));
  w.close(0, "DatasmithScene");
  return out;
}

std::string writeSceneFile(const std::filesystem::path& path, const IDatasmithScene& scene) {
  const std::string document = writeSceneXml(scene);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return "cannot open " + path.string() + ": " + std::strerror(errno);
  const bool written = std::fwrite(document.data(), 1, document.size(), file) == document.size();
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && closed)
    return {};
  const int reason = written ? errno : writeErrno;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return "cannot write " + path.string() + ": " + std::strerror(reason);
}

} // namespace unreal::ds
