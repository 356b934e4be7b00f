//===- codecs/usd/USDMetadataWriter.cpp - Initial-shape attributes on its prim ===//
#include "codecs/usd/USDMetadataWriter.h"

#include "codecs/usd/USDValueWriters.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/InitialShape.h"
#include "vrd/Status.h"
#include "vrdx/VRDUtils.h"

#include <exception>
#include <stdexcept>
#include <vector>

namespace usd {

namespace {

// Picks the writer from the type the map reports for the key, so the attribute keeps the type of
// its source. An exception from a writer goes up to writeAttributes, which turns it into a warning
// for this one key.
void writeOne(const usdio::Prim& prim, const Namespace& elements, const vrd::AttributeMap& map, const wchar_t* key) {
  vrd::Status status = vrd::STATUS_OK;
  size_t count = 0;
  switch (map.getType(key, &status)) {
  case vrd::Attributable::PT_STRING:
    writeStringAttribute(prim, elements, map.getString(key, &status));
    break;
  case vrd::Attributable::PT_FLOAT:
    writeDoubleAttribute(prim, elements, map.getFloat(key, &status));
    break;
  case vrd::Attributable::PT_BOOL:
    writeBoolAttribute(prim, elements, map.getBool(key, &status));
    break;
  case vrd::Attributable::PT_INT:
    writeIntAttribute(prim, elements, map.getInt(key, &status));
    break;
  case vrd::Attributable::PT_STRING_ARRAY: {
    const wchar_t* const* values = map.getStringArray(key, &count, &status);
    // The array cases write only when the read succeeded with at least one element; an empty array
    // leaves no attribute and no warning.
    if (values != nullptr && count != 0 && status == vrd::STATUS_OK)
      writeStringArrayAttribute(prim, elements, toUTF8Strings(values, count));
    break;
  }
  case vrd::Attributable::PT_FLOAT_ARRAY: {
    const double* values = map.getFloatArray(key, &count, &status);
    if (values != nullptr && count != 0 && status == vrd::STATUS_OK)
      writeDoubleArrayAttribute(prim, elements, values, count);
    break;
  }
  case vrd::Attributable::PT_BOOL_ARRAY: {
    const bool* values = map.getBoolArray(key, &count, &status);
    if (values != nullptr && count != 0 && status == vrd::STATUS_OK)
      writeBoolArrayAttribute(prim, elements, std::vector<bool>(values, values + count));
    break;
  }
  case vrd::Attributable::PT_INT_ARRAY: {
    const int32_t* values = map.getIntArray(key, &count, &status);
    if (values != nullptr && count != 0 && status == vrd::STATUS_OK)
      writeIntArrayAttribute(prim, elements, values, count);
    break;
  }
  // A key of any other type is passed over silently.
  default:
    break;
  }
}

bool beginsWith(const std::wstring& text, const std::wstring& prefix) {
  // A text shorter than the prefix compares unequal, so "/enc" does not begin with
  // "/enc/metaData/", and an empty text is handled without a special case.
  return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// Works in two passes: it first selects the keys, then names them all together and writes them one
// by one.
void writeAttributes(const usdio::Prim& prim, const Namespace& nameSpace, const vrd::AttributeMap& attributes,
                     const std::wstring& prefix, PrefixMode mode) {
  size_t count = 0;
  const wchar_t* const* keys = attributes.getKeys(&count);
  // Parallel to fullKeys: index i holds the name to show in one and the key to look up in the
  // other. A skipped key must enter neither.
  std::vector<std::wstring> selected;
  std::vector<const wchar_t*> fullKeys;
  for (size_t i = 0; keys != nullptr && i < count; ++i) {
    const std::wstring key = keys[i] != nullptr ? keys[i] : L"";
    if (prefix.empty()) {
      selected.push_back(key);
    } else if (mode == PrefixMode::Include) {
      if (!beginsWith(key, prefix))
        continue;
      // With the prefix "/enc/metaData/", the key "/enc/metaData/name" is selected as "name".
      selected.push_back(key.substr(prefix.size()));
    } else {
      if (beginsWith(key, prefix))
        continue;
      selected.push_back(key);
    }
    // The map knows its values only by the whole key, so the stripped form cannot be used to read
    // them.
    fullKeys.push_back(keys[i]);
  }
  // All names go through one call so that keys which end up alike can be told apart; the loop
  // below relies on one name per selected key, in the same order.
  const std::vector<std::string> names = uniqueAttributeNames(prim, nameSpace, selected);
  for (size_t i = 0; i < selected.size(); ++i) {
    // The try block sits inside the loop so that one failing key does not stop those after it.
    try {
      if (names[i].empty())
        throw std::invalid_argument("the attribute name is empty");
      writeOne(prim, withName(nameSpace, names[i]), attributes, fullKeys[i]);
    } catch (const std::exception& e) {
      warnAttributeIgnored(names[i], e.what());
    }
  }
}

// Writes object metadata, id, rule data and user attributes in that order. A shape without an
// attribute map still gets its rule data.
void writeInitialShapeMetadata(const usdio::Prim& prim, const vrd::InitialShape& initialShape) {
  const vrd::AttributeMap* attributes = initialShape.getAttributeMap();
  if (attributes != nullptr) {
    writeAttributes(prim, objectMetaDataNamespace(), *attributes, metaDataPrefix(), PrefixMode::Include);
    vrd::Status status = vrd::STATUS_OK;
    const wchar_t* id = attributes->getString(objectIdKey().c_str(), &status);
    // A shape without an object id is normal and gives no warning; only a failed write does.
    if (status == vrd::STATUS_OK) {
      try {
        writeStringAttribute(prim, objectIdNamespace(), id);
      } catch (const std::exception& e) {
        warnAttributeIgnored(joinNamespace(objectIdNamespace(), ":"), e.what());
      }
    }
  }

  // Seed, rule file and start rule are not read from the shape's map, so they are gathered in a
  // temporary one and take the same path through writeAttributes as the rest.
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  builder->setInt(randomSeedKey().c_str(), initialShape.getRandomSeed());
  const wchar_t* ruleFile = initialShape.getRuleFile();
  const wchar_t* startRule = initialShape.getStartRule();
  // A null text is stored as an empty one, so the attribute is still handed on for writing.
  builder->setString(ruleFileKey().c_str(), ruleFile != nullptr ? ruleFile : L"");
  builder->setString(startRuleKey().c_str(), startRule != nullptr ? startRule : L"");
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> rule(builder->createAttributeMapAndReset());
  writeAttributes(prim, ruleNamespace(), *rule, std::wstring(), PrefixMode::Include);

  if (attributes != nullptr)
    writeAttributes(prim, userAttributesNamespace(), *attributes, L"/", PrefixMode::Exclude);
}

} // namespace usd
