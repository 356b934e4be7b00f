//===- codecs/alembic/PropertySets.cpp - Shape, material and report properties ===//
#include "codecs/alembic/PropertySets.h"

#include "codecs/alembic/AttributeProperties.h"
#include "codecs/alembic/abcio/Properties.h"
#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/InitialShape.h"
#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/Reports.h"
#include "vrdx/Shader.h"
#include "vrdx/Texture.h"

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <locale.h>
#include <map>

namespace alembic {

namespace {

const std::wstring& textOf(const vrdx::ReportText& text) {
  static const std::wstring empty;
  return text != nullptr ? *text : empty;
}

std::string propertyName(const vrdx::ReportText& key) {
  std::wstring name = textOf(key);
  legalizeAlembicName(name);
  return util::toUTF8FromUTF16(name);
}

locale_t classicLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

std::vector<std::string> splitList(const std::string& value) {
  std::vector<std::string> parts;
  const std::string body = value.substr(0, value.size() - 1);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = body.find(';', start);
    parts.push_back(body.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      return parts;
    start = end + 1;
  }
}

void writeStringReport(const abcio::OCompoundProperty& compound, const std::string& name, const std::string& value) {
  if (value.size() < 2 || value.back() != ';') {
    abcio::OStringProperty(compound, name).set(value);
    return;
  }
  const std::vector<std::string> parts = splitList(value);
  bool bools = true;
  for (const std::string& part : parts)
    bools = bools && (part == "true" || part == "false");
  if (bools) {
    std::vector<std::uint8_t> values;
    values.reserve(parts.size());
    for (const std::string& part : parts)
      values.push_back(part == "true" ? 1 : 0);
    abcio::OBoolArrayProperty(compound, name).set(values.data(), values.size());
    return;
  }
  std::vector<double> numbers;
  numbers.reserve(parts.size());
  for (const std::string& part : parts) {
    const std::optional<double> number = parseReportNumber(part);
    if (!number)
      break;
    numbers.push_back(*number);
  }
  if (numbers.size() == parts.size()) {
    abcio::ODoubleArrayProperty(compound, name).set(numbers.data(), numbers.size());
    return;
  }
  abcio::OStringArrayProperty(compound, name).set(parts);
}

} // namespace

std::optional<double> parseReportNumber(const std::string& part) {
  const char* begin = part.c_str();
  char* end = nullptr;
  errno = 0;
  const double value = strtod_l(begin, &end, classicLocale());
  if (end == begin || errno == ERANGE)
    return std::nullopt;
  return value;
}

void writeInitialShapeProperties(const abcio::OCompoundProperty& parent, const vrd::InitialShape& initialShape) {
  const vrd::AttributeMap* attributes = initialShape.getAttributeMap();
  const abcio::OCompoundProperty objectAttributes(parent, "pkObjectAttributes");
  if (attributes != nullptr) {
    writeAttributeProperties(objectAttributes, *attributes, L"/enc/metaData/", KeyFilter::ONLY_PREFIXED);
    vrd::Status status = vrd::STATUS_OK;
    const wchar_t* objectId = attributes->getString(L"/enc/objectID", &status);
    // A metadata attribute may already be called pkOID: that one stays and
    // this one is left out with a warning, the shape is written.
    if (status == vrd::STATUS_OK)
      writeGuarded("pkOID", [&] {
        abcio::OStringProperty(objectAttributes, "pkOID")
            .set(objectId != nullptr ? util::toUTF8FromUTF16(objectId) : std::string());
      });
  }

  const abcio::OCompoundProperty ruleAttributes(parent, "pkRuleAttributes");
  const wchar_t* startRule = initialShape.getStartRule();
  const wchar_t* ruleFile = initialShape.getRuleFile();
  // One map per key: a map lists its keys in no fixed order, the compound
  // holds seed, rule file and start rule in this order.
  const std::function<void(vrd::AttributeMapBuilder&)> fills[] = {
      [&](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"pkRandomSeed", initialShape.getRandomSeed()); },
      [&](vrd::AttributeMapBuilder& b) { (void)b.setString(L"pkRuleFile", ruleFile != nullptr ? ruleFile : L""); },
      [&](vrd::AttributeMapBuilder& b) { (void)b.setString(L"pkStartRule", startRule != nullptr ? startRule : L""); },
  };
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  for (const auto& fill : fills) {
    fill(*builder);
    vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> rule(builder->createAttributeMapAndReset());
    writeAttributeProperties(ruleAttributes, *rule, L"", KeyFilter::ONLY_PREFIXED);
  }
  if (attributes != nullptr)
    writeAttributeProperties(ruleAttributes, *attributes, L"/", KeyFilter::WITHOUT_PREFIX);
}

void copyShaderAttributes(vrd::AttributeMapBuilder& builder, const vrdx::Material& material,
                          const std::vector<std::wstring>& keys) {
  for (const std::wstring& key : keys) {
    const wchar_t* k = key.c_str();
    switch (material.getType(key)) {
    case vrd::Attributable::PT_STRING: (void)builder.setString(k, material.getString(key).c_str()); break;
    case vrd::Attributable::PT_FLOAT: (void)builder.setFloat(k, material.getFloat(key)); break;
    case vrd::Attributable::PT_BOOL: (void)builder.setBool(k, material.getBool(key) == 1); break;
    case vrd::Attributable::PT_INT: (void)builder.setInt(k, material.getInt(key)); break;
    case vrd::Attributable::PT_STRING_ARRAY: {
      const std::vector<std::wstring>& values = material.getStringArray(key);
      std::vector<const wchar_t*> pointers;
      pointers.reserve(values.size());
      for (const std::wstring& value : values)
        pointers.push_back(value.c_str());
      (void)builder.setStringArray(k, pointers.data(), pointers.size());
      break;
    }
    case vrd::Attributable::PT_FLOAT_ARRAY: {
      const std::vector<double>& values = material.getFloatArray(key);
      (void)builder.setFloatArray(k, values.data(), values.size());
      break;
    }
    case vrd::Attributable::PT_BOOL_ARRAY: {
      const std::vector<std::uint8_t>& values = material.getBoolArray(key);
      std::unique_ptr<bool[]> flags(new bool[values.size() + 1]);
      for (std::size_t i = 0; i < values.size(); ++i)
        flags[i] = values[i] == 1;
      (void)builder.setBoolArray(k, flags.get(), values.size());
      break;
    }
    case vrd::Attributable::PT_INT_ARRAY: {
      const std::vector<std::int32_t>& values = material.getIntArray(key);
      (void)builder.setIntArray(k, values.data(), values.size());
      break;
    }
    default: break;
    }
  }
}

namespace {

std::wstring writtenFileName(const std::shared_ptr<vrdx::Texture>& texture, const std::wstring& key,
                             const TextureFileNames& textures) {
  if (texture == nullptr || !texture->isValid())
    return std::wstring();
  const auto found = textures.find(texture);
  if (found != textures.end())
    return found->second;
  // Only the bump, diffuse, normal, opacity and specular maps are written;
  // another map keeps the material (and the shape) with no file name.
  vrdx::LogFwd<1, vrd::LOG_DEBUG, vrdx::LogFormatter>("no texture file written for material key '%1%'") %
      util::toUTF8FromUTF16(key);
  return std::wstring();
}

vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> buildMaterialAttributes(const vrdx::Material& material,
                                                                           const TextureFileNames& textures) {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  const std::shared_ptr<vrdx::Shader> shader = material.getShader();
  const std::vector<std::wstring> keys = shader != nullptr ? shader->getKeyNames() : std::vector<std::wstring>();
  copyShaderAttributes(*builder, material, keys);
  for (const std::wstring& key : keys) {
    const std::uint8_t type = material.getType(key);
    if (type == vrdx::Material::PT_TEXTURE) {
      (void)builder->setString(key.c_str(), writtenFileName(material.getTexture(key), key, textures).c_str());
    } else if (type == vrdx::Material::PT_TEXTURE_ARRAY) {
      std::vector<std::wstring> names;
      for (const auto& texture : material.getTextureArray(key))
        names.push_back(writtenFileName(texture, key, textures));
      std::vector<const wchar_t*> pointers;
      for (const std::wstring& name : names)
        pointers.push_back(name.c_str());
      (void)builder->setStringArray(key.c_str(), pointers.data(), pointers.size());
    }
  }
  (void)builder->setString(L"shader", shader != nullptr ? shader->getName().c_str() : L"");
  return vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>(builder->createAttributeMapAndReset());
}

} // namespace

void writeMaterialProperties(const abcio::OCompoundProperty& parent, const std::shared_ptr<vrdx::Material>& material,
                             const TextureFileNames& textures, MaterialAttributes& cache) {
  auto found = cache.find(material);
  if (found == cache.end()) {
    vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> attributes =
        material != nullptr
            ? buildMaterialAttributes(*material, textures)
            : vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>(
                  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>(vrd::AttributeMapBuilder::create())
                      ->createAttributeMap());
    found = cache.emplace(material, attributes).first;
  }
  const abcio::OCompoundProperty compound(parent, "material");
  writeAttributeProperties(compound, *found->second, L"", KeyFilter::ONLY_PREFIXED);
}

void writeReportProperties(const abcio::OCompoundProperty& parent, const std::shared_ptr<vrdx::Reports>& reports) {
  if (reports == nullptr)
    return;
  const abcio::OCompoundProperty compound(parent, "reports");
  // Keys that legalise alike are left out one by one: the shape is kept.
  for (const auto& [key, value] : reports->mStrings) {
    const std::string name = propertyName(key);
    writeGuarded(name, [&] { writeStringReport(compound, name, util::toUTF8FromUTF16(textOf(value))); });
  }
  for (const auto& [key, value] : reports->mFloats) {
    const std::string name = propertyName(key);
    writeGuarded(name, [&] { abcio::ODoubleProperty(compound, name).set(value); });
  }
  for (const auto& [key, value] : reports->mBools) {
    const std::string name = propertyName(key);
    writeGuarded(name, [&] { abcio::OBoolProperty(compound, name).set(value); });
  }
}

void writeElementReportArrays(const abcio::OCompoundProperty& parent,
                              const std::vector<std::shared_ptr<vrdx::Reports>>& reports) {
  const std::size_t n = reports.size();
  std::map<std::wstring, std::vector<double>> floats;
  std::map<std::wstring, std::vector<std::uint8_t>> bools;
  std::map<std::wstring, std::vector<std::string>> strings;
  for (std::size_t i = 0; i < n; ++i) {
    if (reports[i] == nullptr)
      continue;
    for (const auto& [key, value] : reports[i]->mFloats)
      floats.try_emplace(textOf(key), n, 0.0).first->second[i] = value;
    for (const auto& [key, value] : reports[i]->mBools)
      bools.try_emplace(textOf(key), n, std::uint8_t{0}).first->second[i] = value ? 1 : 0;
    for (const auto& [key, value] : reports[i]->mStrings)
      strings.try_emplace(textOf(key), n).first->second[i] = util::toUTF8FromUTF16(textOf(value));
  }
  const auto nameOf = [](std::wstring key) {
    legalizeAlembicName(key);
    return util::toUTF8FromUTF16(key);
  };
  for (const auto& [key, column] : floats) {
    const std::string name = nameOf(key);
    writeGuarded(name, [&] { abcio::ODoubleArrayProperty(parent, name).set(column.data(), column.size()); });
  }
  for (const auto& [key, column] : bools) {
    const std::string name = nameOf(key);
    writeGuarded(name, [&] { abcio::OBoolArrayProperty(parent, name).set(column.data(), column.size()); });
  }
  for (const auto& [key, column] : strings) {
    const std::string name = nameOf(key);
    writeGuarded(name, [&] { abcio::OStringArrayProperty(parent, name).set(column); });
  }
}

} // namespace alembic
