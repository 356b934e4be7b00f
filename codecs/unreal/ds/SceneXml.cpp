//===- codecs/unreal/ds/SceneXml.cpp - The scene file's XML ---------------===//
#include "codecs/unreal/ds/SceneXml.h"

#include "codecs/unreal/ds/DatasmithUtils.h"
#include "codecs/unreal/ds/PbrMaterial.h"
#include "codecs/unreal/ds/Scene.h"

#include "util/StringConversion.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace unreal::ds {

namespace {

// Turns a scene's element tree into one UTF-8 XML text and writes that text to a file.
// writeSceneFile first has writeSceneXml build the whole document in memory, and opens the file
// only after that. writeSceneXml walks the scene's lists and hands each element to a helper, and
// the helpers append to one string through a shared Writer. The Writer does not track open
// elements, so a helper must call open, then add attributes, then call endEmpty or endOpen, and
// match endOpen with a close of the same name and depth. Wide text passes through escapeXml on its
// way in.
bool isXmlChar(wchar_t c) {
  // Where wchar_t is signed, a negative value also lands here and is refused.
  if (c < 0x20)
    return c == 0x09 || c == 0x0A || c == 0x0D;
  // The test sees one wchar_t at a time, so each surrogate found is replaced on its own by
  // escapeXml.
  if (c >= 0xD800 && c <= 0xDFFF)
    return false;
  return c != 0xFFFE && c != 0xFFFF && static_cast<uint32_t>(c) <= 0x10FFFF;
}

// The shortest text that reads back as the same float or double.
template <typename Real> std::string numberText(Real value) {
  // Tested before to_chars, which may give a NaN a sign or a suffix; this way there is one
  // spelling.
  if (std::isnan(value))
    return "nan";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308, so
  // the buffer cannot run out and the error code is not looked at.
  char buffer[64];
  // Keeps the type of the argument: 0.1f gives 0.1, while the same value widened to double would
  // give 0.10000000149011612.
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Appends markup to a string owned by the caller, which must outlive the writer. The overloads of
// attribute decide how a value is written, so the static type of an argument matters.
class Writer {
public:
  explicit Writer(std::string& out) : mOut(out) {}

  // Leaves the start tag unfinished so that attributes can follow.
  void open(int depth, const char* element) {
    indent(depth);
    mOut += '<';
    mOut += element;
  }
  void attribute(const char* name, std::wstring_view value) { raw(name, escapeXml(value)); }
  // Without this overload a wchar_t pointer would convert to bool in preference to
  // std::wstring_view, and the text would be written as "true".
  void attribute(const char* name, const wchar_t* value) { attribute(name, std::wstring_view(value)); }
  // Callers cast int32_t values to int64_t, because a plain int32_t converts equally well to
  // int64_t, bool, float and double and the call would be ambiguous.
  void attribute(const char* name, int64_t value) { raw(name, std::to_string(value)); }
  void attribute(const char* name, bool value) { raw(name, value ? "true" : "false"); }
  void attribute(const char* name, float value) { raw(name, numberText(value)); }
  void attribute(const char* name, double value) { raw(name, numberText(value)); }
  // Written without escaping, so the value must hold no quote, ampersand or angle bracket. The
  // callers here pass hex digits and the fixed names of elementKind.
  void attribute(const char* name, const std::string& asciiValue) { raw(name, asciiValue); }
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

// Leaves the start tag unfinished: the caller may add attributes and must then call endEmpty or
// endOpen.
void writeNamed(Writer& w, int depth, const char* element, const IDatasmithElement& e) {
  w.open(depth, element);
  w.attribute("name", e.GetName());
  w.attribute("label", e.GetLabel());
}

void writeTexture(Writer& w, const IDatasmithTextureElement& t) {
  writeNamed(w, 1, "Texture", t);
  w.attribute("file", t.GetFile());
  // Enum values go out as their numbers, here and in the other elements, so renumbering an
  // enumerator changes the meaning of the file.
  w.attribute("textureMode", int64_t(t.GetTextureMode()));
  w.attribute("firstFlag", t.GetFirstFlagSetting());
  w.attribute("secondFlag", t.GetSecondFlagSetting());
  w.attribute("colorSpace", int64_t(t.GetColorSpace()));
  w.endEmpty();
}

void writeProperty(Writer& w, int depth, const IDatasmithKeyValueProperty& p) {
  writeNamed(w, depth, "KeyValueProperty", p);
  w.attribute("type", int64_t(p.GetPropertyType()));
  w.attribute("value", p.GetValue());
  w.endEmpty();
}

// Closes the opened element of \p m at depth 1 with its properties.
template <typename WithProperties>
void endWithProperties(Writer& w, const WithProperties& m, const char* element) {
  if (m.GetPropertiesCount() == 0) {
    w.endEmpty();
    return;
  }
  w.endOpen();
  for (int32_t i = 0; i < m.GetPropertiesCount(); ++i)
    writeProperty(w, 2, *m.GetProperty(i));
  w.close(1, element);
}

void writeInstance(Writer& w, const IDatasmithMaterialInstanceElement& m) {
  writeNamed(w, 1, "MaterialInstance", m);
  w.attribute("materialType", int64_t(m.GetMaterialType()));
  w.attribute("quality", int64_t(m.GetQuality()));
  w.attribute("customMaterialPath", m.GetCustomMaterialPathName());
  // The name must repeat the one given to writeNamed above, since it becomes the end tag when
  // there are properties.
  endWithProperties(w, m, "MaterialInstance");
}

using ExpressionIndices = std::map<const IDatasmithMaterialExpression*, int32_t>;

// Unconnected inputs carry no expression; one fed by an expression of
// another material carries -1.
void writeInput(Writer& w, int depth, const char* element, const IDatasmithExpressionInput& input,
                const ExpressionIndices& indices, int32_t index) {
  w.open(depth, element);
  // A negative index marks an input that has no place in a list, such as a material's BaseColor or
  // a texture's coordinate.
  if (index >= 0)
    w.attribute("index", int64_t(index));
  if (input.GetExpression() != nullptr) {
    // Looked up by address, so two expressions with the same name stay distinct.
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
  // Stays false unless a texture expression has a connected coordinate. It keeps such an
  // expression from being ended as an empty element when its input count is 0.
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
  // Filled completely before any expression is written, because an input may refer to a later one:
  // if expression 0 reads from expression 2, its input carries expression="2". Should one
  // expression be listed twice, emplace keeps the lower index.
  ExpressionIndices indices;
  for (int32_t i = 0; i < m.GetExpressionsCount(); ++i)
    indices.emplace(m.GetExpression(i), i);
  for (int32_t i = 0; i < m.GetExpressionsCount(); ++i)
    writeExpression(w, *m.GetExpression(i), i, indices);
  // Fixes the order of the material's own inputs in the file. An unconnected one is left out, so a
  // missing element means no connection.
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

// keepChildrenRelative is a pointer so that the attribute can be absent as well as true or false:
// actors pass their flag, instances pass null.
void writeVector(Writer& w, int depth, const char* element, const FVector& v, const bool* keepChildrenRelative) {
  w.open(depth, element);
  w.attribute("x", v.X);
  w.attribute("y", v.Y);
  w.attribute("z", v.Z);
  if (keepChildrenRelative != nullptr)
    w.attribute("keepChildrenRelative", *keepChildrenRelative);
  w.endEmpty();
}

// Writes the four components as stored, without normalising them.
void writeQuat(Writer& w, int depth, const FQuat& q, const bool* keepChildrenRelative) {
  w.open(depth, "Rotation");
  w.attribute("x", q.X);
  w.attribute("y", q.Y);
  w.attribute("z", q.Z);
  w.attribute("w", q.W);
  if (keepChildrenRelative != nullptr)
    w.attribute("keepChildrenRelative", *keepChildrenRelative);
  w.endEmpty();
}

const char* actorElement(IDatasmithActorElement::Kind kind) {
  switch (kind) {
  case IDatasmithActorElement::Kind::Actor: return "Actor";
  case IDatasmithActorElement::Kind::MeshActor: return "MeshActor";
  case IDatasmithActorElement::Kind::HierarchicalInstancedStaticMeshActor:
    return "HierarchicalInstancedStaticMeshActor";
  case IDatasmithActorElement::Kind::Landscape: return "Landscape";
  }
  // Reached when kind matches no case above; such an actor is written as a plain Actor.
  return "Actor";
}

// Children nest inside their parent; a root actor carries no attachment rule.
// The depth of the tree is the caller's; a child cannot be its own parent
// directly, and a longer cycle is refused before the writer recurses.
void writeActor(Writer& w, int depth, const IDatasmithActorElement& a, const EDatasmithActorAttachmentRule* rule,
                std::vector<const IDatasmithActorElement*>& path) {
  // path holds the actors from the root down to the parent of a. If A holds B and B holds A again,
  // the second visit to A finds it in [A, B] and throws. Only ancestors are compared, so an actor
  // reached through two separate parents is written twice.
  for (const IDatasmithActorElement* above : path)
    if (above == &a)
      throw std::invalid_argument("writeSceneXml: actor " + util::toUTF8FromUTF16(a.GetName()) +
                                  " is its own ancestor");
  // Paired with the pop_back at the end, so siblings do not see each other as ancestors. A throw
  // skips the pop, which is harmless because path ends with the document being built.
  path.push_back(&a);
  const char* element = actorElement(a.GetActorKind());
  writeNamed(w, depth, element, a);
  if (rule != nullptr)
    w.attribute("attachmentRule", int64_t(*rule));
  // The downcasts here and below rely on the reported kind, so an actor's kind must match its
  // class. Hierarchical instanced actors count as mesh actors too and get the mesh path and
  // material overrides.
  const auto* meshActor = a.GetActorKind() == IDatasmithActorElement::Kind::MeshActor ||
                                  a.GetActorKind() == IDatasmithActorElement::Kind::HierarchicalInstancedStaticMeshActor
                              ? static_cast<const IDatasmithMeshActorElement*>(&a)
                              : nullptr;
  if (meshActor != nullptr)
    w.attribute("staticMesh", meshActor->GetStaticMeshPathName());
  if (a.GetActorKind() == IDatasmithActorElement::Kind::Landscape) {
    const auto& landscape = static_cast<const IDatasmithLandscapeElement&>(a);
    w.attribute("heightmap", landscape.GetHeightmap());
    w.attribute("material", landscape.GetMaterial());
  }
  // No empty form is needed, because the three transform elements always follow.
  w.endOpen();
  // Copied into locals because the helpers take the address of the flag.
  const bool translationRelative = a.GetTranslationKeepsChildrenRelative();
  const bool scaleRelative = a.GetScaleKeepsChildrenRelative();
  const bool rotationRelative = a.GetRotationKeepsChildrenRelative();
  writeVector(w, depth + 1, "Translation", a.GetTranslation(), &translationRelative);
  writeVector(w, depth + 1, "Scale", a.GetScale(), &scaleRelative);
  writeQuat(w, depth + 1, a.GetRotation(), &rotationRelative);
  for (int32_t i = 0; i < a.GetTagsCount(); ++i) {
    w.open(depth + 1, "Tag");
    w.attribute("value", a.GetTag(i));
    w.endEmpty();
  }
  if (meshActor != nullptr)
    for (int32_t i = 0; i < meshActor->GetMaterialOverridesCount(); ++i) {
      const auto& [name, slot] = meshActor->GetMaterialOverride(i);
      w.open(depth + 1, "MaterialOverride");
      w.attribute("name", std::wstring_view(name));
      w.attribute("slot", int64_t(slot));
      w.endEmpty();
    }
  if (a.GetActorKind() == IDatasmithActorElement::Kind::HierarchicalInstancedStaticMeshActor) {
    const auto& instanced = static_cast<const IDatasmithHierarchicalInstancedStaticMeshActorElement&>(a);
    for (int32_t i = 0; i < instanced.GetInstancesCount(); ++i) {
      const FTransform& t = instanced.GetInstance(i);
      w.open(depth + 1, "Instance");
      w.attribute("index", int64_t(i));
      w.endOpen();
      // An instance's transform has no children to carry along, hence the null flags.
      writeQuat(w, depth + 2, t.Rotation, nullptr);
      writeVector(w, depth + 2, "Translation", t.Translation, nullptr);
      writeVector(w, depth + 2, "Scale", t.Scale, nullptr);
      w.close(depth + 1, "Instance");
    }
  }
  for (int32_t i = 0; i < a.GetChildrenCount(); ++i) {
    const EDatasmithActorAttachmentRule childRule = a.GetChildAttachmentRule(i);
    // childRule belongs to this link and is read before the call returns, so pointing at the
    // loop's local is enough.
    writeActor(w, depth + 1, *a.GetChild(i), &childRule, path);
  }
  w.close(depth, element);
  path.pop_back();
}

// The kind names of docs/datasmith-scene.md; names are unique within each.
const char* elementKind(const IDatasmithElement* e) {
  if (e == nullptr)
    return "";
  // A cast to the base class matches derived classes as well, so mesh actors and landscapes also
  // answer "actor".
  if (dynamic_cast<const IDatasmithActorElement*>(e) != nullptr)
    return "actor";
  if (dynamic_cast<const IDatasmithMeshElement*>(e) != nullptr)
    return "mesh";
  if (dynamic_cast<const IDatasmithBaseMaterialElement*>(e) != nullptr)
    return "material";
  if (dynamic_cast<const IDatasmithTextureElement*>(e) != nullptr)
    return "texture";
  if (dynamic_cast<const IDatasmithMetaDataElement*>(e) != nullptr)
    return "metadata";
  if (dynamic_cast<const IDatasmithLevelVariantSetsElement*>(e) != nullptr)
    return "levelVariantSets";
  return "other";
}

void writeMetaData(Writer& w, const IDatasmithMetaDataElement& m) {
  writeNamed(w, 1, "MetaData", m);
  const IDatasmithElement* described = m.GetAssociatedElement().get();
  // The std::string wrapper matters: a bare const char* would choose the bool overload and write
  // "true".
  w.attribute("elementKind", std::string(elementKind(described)));
  // The reference is by name, which identifies an element only together with elementKind. Metadata
  // that describes nothing gets two empty texts.
  w.attribute("element", described != nullptr ? described->GetName() : L"");
  endWithProperties(w, m, "MetaData");
}

// Two lower-case digits per byte, high half first: the bytes 0x0A and 0xFF give "0aff". No bytes
// give the empty text.
std::string hexBytes(const std::vector<uint8_t>& bytes) {
  static const char DIGITS[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += DIGITS[b >> 4];
    text += DIGITS[b & 0x0F];
  }
  return text;
}

void writeBinding(Writer& w, const IDatasmithActorBindingElement& b) {
  // The depths 4 and 5 are fixed by the nesting in writeLevelVariantSets: sets at 1, set at 2,
  // variant at 3.
  w.open(4, "ActorBinding");
  // A binding without an actor is still written, with an empty name.
  w.attribute("actor", b.GetActor() ? b.GetActor()->GetName() : L"");
  if (b.GetPropertyCapturesCount() == 0) {
    w.endEmpty();
    return;
  }
  w.endOpen();
  for (int32_t i = 0; i < b.GetPropertyCapturesCount(); ++i) {
    const IDatasmithPropertyCaptureElement& c = *b.GetPropertyCapture(i);
    w.open(5, "PropertyCapture");
    w.attribute("category", int64_t(c.GetCategory()));
    w.attribute("data", hexBytes(c.GetRecordedData()));
    w.endEmpty();
  }
  w.close(4, "ActorBinding");
}

void writeLevelVariantSets(Writer& w, const IDatasmithLevelVariantSetsElement& l) {
  writeNamed(w, 1, "LevelVariantSets", l);
  w.endOpen();
  for (int32_t i = 0; i < l.GetVariantSetsCount(); ++i) {
    const IDatasmithVariantSetElement& set = *l.GetVariantSet(i);
    writeNamed(w, 2, "VariantSet", set);
    // Sets and variants use the open form even when they hold nothing, giving a start and an end
    // tag.
    w.endOpen();
    for (int32_t j = 0; j < set.GetVariantsCount(); ++j) {
      const IDatasmithVariantElement& variant = *set.GetVariant(j);
      writeNamed(w, 3, "Variant", variant);
      w.endOpen();
      for (int32_t k = 0; k < variant.GetActorBindingsCount(); ++k)
        writeBinding(w, *variant.GetActorBinding(k));
      w.close(3, "Variant");
    }
    w.close(2, "VariantSet");
  }
  w.close(1, "LevelVariantSets");
}

} // namespace

// Replaces characters of the input only, never of the result, so no entity is escaped twice: R&D
// becomes R&amp;D. Text that already looks escaped is escaped again and therefore reads back
// unchanged.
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
    // One replacement per refused character, so the text keeps its length in characters when read
    // back.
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
  w.attribute("enterpriseVersion", *FDatasmithUtils::GetEnterpriseVersionAsString(false));
  w.attribute("host", scene.GetHost());
  w.attribute("productName", scene.GetProductName());
  w.attribute("productVersion", scene.GetProductVersion());
  w.attribute("vendor", scene.GetVendor());
  w.endOpen();
  for (int32_t i = 0; i < scene.GetTexturesCount(); ++i)
    writeTexture(w, *scene.GetTexture(i));
  for (int32_t i = 0; i < scene.GetMaterialsCount(); ++i) {
    const IDatasmithBaseMaterialElement& m = *scene.GetMaterial(i);
    // Whatever is not a material instance is downcast to the PBR element without a check, so a
    // further kind would need its own branch.
    if (m.GetMaterialKind() == IDatasmithBaseMaterialElement::Kind::MaterialInstance)
      writeInstance(w, static_cast<const IDatasmithMaterialInstanceElement&>(m));
    else
      writePbr(w, static_cast<const IDatasmithUEPbrMaterialElement&>(m));
  }
  for (int32_t i = 0; i < scene.GetMeshesCount(); ++i)
    writeMesh(w, *scene.GetMesh(i));
  // One vector serves the root actors in turn; it is empty again after each, since writeActor pops
  // what it pushed.
  std::vector<const IDatasmithActorElement*> path;
  // The null rule marks a root actor, which leaves out attachmentRule.
  for (int32_t i = 0; i < scene.GetActorsCount(); ++i)
    writeActor(w, 1, *scene.GetActor(i), nullptr, path);
  for (int32_t i = 0; i < scene.GetMetaDataCount(); ++i)
    writeMetaData(w, *scene.GetMetaData(i));
  for (int32_t i = 0; i < scene.GetLevelVariantSetsCount(); ++i)
    writeLevelVariantSets(w, *scene.GetLevelVariantSets(i));
  w.close(0, "DatasmithScene");
  return out;
}

std::string writeSceneFile(const std::filesystem::path& path, const IDatasmithScene& scene) {
  std::string document;
  // Built before fopen, because "wb" cuts an existing file to nothing: an actor cycle thus leaves
  // the former file as it was. Other exceptions than std::invalid_argument, such as
  // std::bad_alloc, pass to the caller.
  try {
    document = writeSceneXml(scene);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return "cannot open " + path.string() + ": " + std::strerror(errno);
  const bool written = std::fwrite(document.data(), 1, document.size(), file) == document.size();
  // Saved now because fclose may overwrite errno.
  const int writeErrno = errno;
  // Closes even after a failed write. The result counts as well, since buffered bytes may reach
  // the disk only here and a full disk may show up only now.
  const bool closed = std::fclose(file) == 0;
  if (written && closed)
    return {};
  // If the write succeeded, the close failed and errno is its reason; otherwise the saved value
  // tells why the write failed.
  const int reason = written ? errno : writeErrno;
  std::error_code ignored;
  // Runs after the close. An error of the removal itself is dropped, so the caller learns the
  // reason of the failed write.
  std::filesystem::remove(path, ignored);
  return "cannot write " + path.string() + ": " + std::strerror(reason);
}

} // namespace unreal::ds
