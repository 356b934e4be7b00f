//===- codecs/usd/usdio/Stage.cpp - Stages for authoring and for reading --===//
#include "codecs/usd/usdio/Stage.h"

#include "codecs/usd/usdio/CrateWriter.h"
#include "codecs/usd/usdio/Resolver.h"
#include "codecs/usd/usdio/UsdaWriter.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace usdio {

namespace {

// Holds both sides of a stage: one made by createNew() is edited through mLayer and written by
// save(), while one made by open() is read through mComposed. Authoring goes from definePrim() or
// getPrimAtPath() to a Prim, whose methods edit the spec it points to in the layer. Reading goes
// through getPrim() and getPseudoRoot(), which give invalid prims on a stage that was not opened.
// Metadata comes from whichever root layer the stage has. Nothing authored reaches the file before
// save(), which refuses an opened stage.
std::string asciiLowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Type names must match exactly, with no conversion: a "float" value is refused by a "double"
// attribute. An empty value is refused as well, so these setters cannot clear an attribute.
void checkValueType(const AttributeSpec& attribute, const Value& value) {
  if (value.isEmpty() || value.typeName() != attribute.typeName)
    throw std::invalid_argument("a value of type '" + value.typeName() + "' does not fit the attribute '" +
                                attribute.name + "' of type '" + attribute.typeName + "'");
}

} // namespace

// The common gate of the Prim methods below: a default-made Prim throws here instead of being
// dereferenced. A Prim is a handle, so its const methods still change the spec behind it.
PrimSpec& Prim::spec() const {
  if (mSpec == nullptr)
    throw std::logic_error("invalid prim");
  return *mSpec;
}

// Finds or creates. An existing attribute of the same type is returned as it is, and the custom
// flag and variability passed in are then ignored; another type, or a relationship of that name,
// throws. All checks come before the insertion, so a throw adds nothing.
AttributeSpec& Prim::createAttribute(const std::string& name, const std::string& typeName, bool custom,
                                     Variability variability) const {
  PrimSpec& prim = spec();
  if (!isValidNamespacedIdentifier(name))
    throw std::invalid_argument("invalid attribute name '" + name + "' on " + mPath.getText());
  // Only the element type is looked up: "float3[]" is checked as "float3". The attribute keeps the
  // full name, which setDefault() later compares with the value's.
  const bool array = typeName.size() > 2 && typeName.compare(typeName.size() - 2, 2, "[]") == 0;
  if (findValueType(array ? typeName.substr(0, typeName.size() - 2) : typeName) == nullptr)
    throw std::invalid_argument("unknown attribute type '" + typeName + "'");
  if (PropertySpec* existing = prim.findProperty(name)) {
    auto* attribute = std::get_if<AttributeSpec>(existing);
    if (attribute == nullptr)
      throw std::invalid_argument("'" + name + "' is a relationship on " + mPath.getText());
    if (attribute->typeName != typeName)
      throw std::invalid_argument("attribute '" + name + "' on " + mPath.getText() + " has the type '" +
                                  attribute->typeName + "', not '" + typeName + "'");
    return *attribute;
  }
  AttributeSpec attribute;
  attribute.name = name;
  attribute.typeName = typeName;
  attribute.custom = custom;
  attribute.variability = variability;
  return std::get<AttributeSpec>(prim.properties.emplace_back(std::move(attribute)));
}

// Null both when the name is absent and when it belongs to a relationship.
AttributeSpec* Prim::getAttribute(const std::string& name) const {
  PropertySpec* property = spec().findProperty(name);
  return property != nullptr ? std::get_if<AttributeSpec>(property) : nullptr;
}

// Follows createAttribute(): attributes and relationships share one set of names per prim, so a
// name used by an attribute throws, and an existing relationship keeps its own custom flag.
RelationshipSpec& Prim::createRelationship(const std::string& name, bool custom) const {
  PrimSpec& prim = spec();
  if (!isValidNamespacedIdentifier(name))
    throw std::invalid_argument("invalid relationship name '" + name + "' on " + mPath.getText());
  if (PropertySpec* existing = prim.findProperty(name)) {
    auto* relationship = std::get_if<RelationshipSpec>(existing);
    if (relationship == nullptr)
      throw std::invalid_argument("'" + name + "' is an attribute on " + mPath.getText());
    return *relationship;
  }
  RelationshipSpec relationship;
  relationship.name = name;
  relationship.custom = custom;
  return std::get<RelationshipSpec>(prim.properties.emplace_back(std::move(relationship)));
}

RelationshipSpec* Prim::getRelationship(const std::string& name) const {
  PropertySpec* property = spec().findProperty(name);
  return property != nullptr ? std::get_if<RelationshipSpec>(property) : nullptr;
}

void Prim::addReference(const Reference& reference) const {
  spec().references.prepend(reference);
}

// Checked before the move, so a refused value leaves the old default in place.
void setDefault(AttributeSpec& attribute, Value value) {
  checkValueType(attribute, value);
  attribute.defaultValue = std::move(value);
}

void setTimeSample(AttributeSpec& attribute, double time, Value value) {
  checkValueType(attribute, value);
  // A sample already authored at exactly this time is replaced.
  attribute.timeSamples[time] = std::move(value);
}

// Null means an unsupported extension or a file that could not be created. The extension is judged
// first, so an unsupported one touches no file. Letter case does not matter: "A.USDA" is written
// as text.
std::unique_ptr<Stage> Stage::createNew(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string extension = asciiLowerCase(file.extension().string());
  Format format;
  if (extension == ".usda")
    format = Format::Text;
  else if (extension == ".usdc" || extension == ".usd")
    format = Format::Crate;
  else
    return nullptr;
  // Opening with "wb" creates the file or empties an existing one, so earlier content is gone
  // before save() runs. The file has to exist at this point because canonical() below fails on a
  // missing path.
  FILE* created = std::fopen(path.c_str(), "wb");
  if (created == nullptr)
    return nullptr;
  std::fclose(created);
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(std::filesystem::absolute(file, error), error);
  if (error)
    return nullptr;
  return std::unique_ptr<Stage>(new Stage(real.string(), format));
}

// Walks the path from the root and adds each prim that is missing, so defining /A/B/C also creates
// /A and /A/B. Calling it again for the same path finds the same spec.
Prim Stage::definePrim(const Path& path, const std::string& typeName) {
  if (!path.isPrimPath())
    throw std::invalid_argument("not a prim path: '" + path.getText() + "'");
  // The whole path is checked before the walk, so a variant part deep in it throws without leaving
  // new ancestors behind.
  for (const Path::Element& e : path.elements())
    if (e.kind != Path::ElementKind::Prim)
      throw std::invalid_argument("cannot define a prim inside a variant: '" + path.getText() + "'");
  PrimSpec* current = nullptr;
  for (const Path::Element& e : path.elements()) {
    std::list<PrimSpec>& siblings = current == nullptr ? mLayer.rootPrims : current->children;
    PrimSpec* next = current == nullptr ? mLayer.findRootPrim(e.name) : current->findChild(e.name);
    if (next == nullptr) {
      PrimSpec prim;
      prim.name = e.name;
      // The siblings are a std::list, whose elements stay put when others are added; the pointers
      // held by earlier Prim handles depend on that.
      next = &siblings.emplace_back(std::move(prim));
    }
    current = next;
  }
  // Only the last prim is made a Def and typed; ancestors are left as found or as first made. An
  // empty type name keeps the type already there.
  current->specifier = Specifier::Def;
  if (!typeName.empty())
    current->typeName = typeName;
  return Prim(current, path);
}

// Looks in the authored layer only and gives an editable Prim; getPrim() is its counterpart for
// composed prims.
Prim Stage::getPrimAtPath(const Path& path) {
  if (!path.isPrimPath())
    return Prim();
  PrimSpec* spec = mLayer.findPrim(path);
  return spec != nullptr ? Prim(spec, path) : Prim();
}

void Stage::setDefaultPrim(const Prim& prim) {
  // A root prim has a single path element: /World passes, /World/Mesh throws. The layer stores the
  // bare name, which would not identify a deeper prim.
  if (!prim.isValid() || prim.getPath().elements().size() != 1)
    throw std::invalid_argument("the default prim must be a root prim");
  mLayer.defaultPrim = prim.getPath().getName();
}

void Stage::setMetersPerUnit(double metersPerUnit) {
  mLayer.metersPerUnit = metersPerUnit;
}

void Stage::setUpAxis(const std::string& axis) {
  if (axis != "Y" && axis != "Z")
    throw std::invalid_argument("the up axis must be Y or Z, not '" + axis + "'");
  mLayer.upAxis = axis;
}

Stage::~Stage() = default;

const Layer& Stage::getRootLayer() const {
  // The first composed layer is taken as the root layer, here and for the real path in open(), so
  // composeStage() must put it first.
  return mComposed ? mComposed->layers.front()->layer : mLayer;
}

std::unique_ptr<Stage> Stage::open(const std::string& identifier, const ResolverContext& context) {
  // The path and format given here are placeholders: the path is replaced below, and save() throws
  // on an opened stage before it looks at the format.
  std::unique_ptr<Stage> stage(new Stage(std::string(), Format::Text));
  stage->mComposed = composeStage(identifier, context);
  stage->mRealPath = stage->mComposed->layers.front()->resolvedPath;
  return stage;
}

bool Stage::isSupportedFile(const std::string& identifier) {
  // These extensions carry no dot, unlike those createNew() compares. "usdz" can be opened but not
  // created.
  const std::string extension = asciiLowerCase(getResolver().getExtension(identifier));
  return extension == "usd" || extension == "usda" || extension == "usdc" || extension == "usdz";
}

StagePrim Stage::getPseudoRoot() const {
  return mComposed ? StagePrim(this, mComposed->pseudoRoot.get()) : StagePrim();
}

StagePrim Stage::getPrim(const Path& path) const {
  if (!mComposed)
    return StagePrim();
  const auto found = mComposed->prims.find(path.getText());
  return found != mComposed->prims.end() ? StagePrim(this, found->second) : StagePrim();
}

// Answered by building the value, so an unknown key, an unset number and an empty string or list
// all count as absent.
bool Stage::hasMetadata(const std::string& key) const {
  return !getMetadata(key).isEmpty();
}

Value Stage::getMetadata(const std::string& key) const {
  const Layer& l = getRootLayer();
  // An optional keeps an unset number apart from an authored zero: 0 gives a double value, unset
  // gives an empty one.
  auto number = [](const std::optional<double>& v) { return v ? Value::fromDouble(*v) : Value(); };
  if (key == "defaultPrim")
    return l.defaultPrim.empty() ? Value() : Value::fromToken(l.defaultPrim);
  if (key == "upAxis")
    return l.upAxis.empty() ? Value() : Value::fromToken(l.upAxis);
  if (key == "metersPerUnit")
    return number(l.metersPerUnit);
  if (key == "startTimeCode")
    return number(l.startTimeCode);
  if (key == "endTimeCode")
    return number(l.endTimeCode);
  if (key == "timeCodesPerSecond")
    return number(l.timeCodesPerSecond);
  if (key == "framesPerSecond")
    return number(l.framesPerSecond);
  if (key == "documentation")
    return l.documentation.empty() ? Value() : Value::fromString(l.documentation);
  if (key == "customLayerData")
    return l.customLayerData.empty() ? Value() : Value::fromDictionary(l.customLayerData);
  if (key == "subLayers") {
    if (l.subLayers.empty())
      return Value();
    std::vector<std::string> paths;
    for (const SubLayer& s : l.subLayers)
      paths.push_back(s.assetPath);
    return Value::make("string[]", std::move(paths));
  }
  return Value();
}

const std::vector<std::string>& Stage::getWarnings() const {
  // A static stands in on a stage that was not opened, since a reference to a local would dangle.
  // getResolverContext() does the same.
  static const std::vector<std::string> none;
  return mComposed ? mComposed->warnings : none;
}

const ResolverContext& Stage::getResolverContext() const {
  static const ResolverContext none;
  return mComposed ? mComposed->context : none;
}

// The stage keeps ownership, so the pointers must not be used after it is gone. The list is empty
// for a stage made by createNew().
std::vector<const StageLayer*> Stage::getUsedLayers() const {
  std::vector<const StageLayer*> layers;
  if (mComposed)
    for (const auto& l : mComposed->layers)
      layers.push_back(l.get());
  return layers;
}

void Stage::save() const {
  // An opened stage holds what it read, not an authored layer.
  if (mComposed)
    throw std::logic_error("a stage opened for reading is not saved");
  // The path was made absolute in createNew(), so a later change of the working directory does not
  // redirect the write.
  if (mFormat == Format::Text)
    UsdaWriter::writeFile(mLayer, mRealPath);
  else
    CrateWriter::writeFile(mLayer, mRealPath);
}

} // namespace usdio
