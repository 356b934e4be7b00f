//===- codecs/usd/USDConstants.cpp - Ids, keys and namespaces of the USD plug-in ===//
#include "codecs/usd/USDConstants.h"

#include "vrdx/FileExtensions.h"

namespace usd {

namespace {

// Supplies the plug-in's identifiers, file suffixes, attribute keys and namespaces through
// accessors that build their value on the first call and hand out a reference to that same object
// later. Longer values are put together from shorter ones by calling the accessor of the part they
// extend, so asking for the user namespace first builds the rule namespace and, before it, the
// root. The two lookups, for metadata keys and for texture keys, report a hit through their return
// value and leave the output argument untouched on a miss.
Namespace extended(const Namespace& parent, const char* element) {
  Namespace result = parent;
  result.emplace_back(element);
  return result;
}

} // namespace

namespace encoder {
const std::wstring& id() {
  static const std::wstring value(L"com.ostrell.vrd.codecs.USDEncoder");
  return value;
}
const std::wstring& name() {
  static const std::wstring value(L"Universal Scene Description (USD)");
  return value;
}
const std::wstring& description() {
  static const std::wstring value(L"Encodes geometry into the Universal Scene Description.");
  return value;
}
const vrdx::FileExtensions& fileExtensions() {
  static const vrdx::FileExtensions value(std::vector<std::wstring>{L".usdc", L".usdz"});
  return value;
}
} // namespace encoder

namespace decoder {
const std::wstring& id() {
  static const std::wstring value(L"com.ostrell.vrd.codecs.USDDecoder");
  return value;
}
const std::wstring& name() {
  static const std::wstring value(L"Universal Scene Description (USD)");
  return value;
}
const std::wstring& description() {
  static const std::wstring value(L"Decodes geometry from the Universal Scene Description.");
  return value;
}
const vrdx::FileExtensions& fileExtensions() {
  static const vrdx::FileExtensions value(std::vector<std::wstring>{L".usd", L".usda", L".usdc", L".usdz"});
  return value;
}
} // namespace decoder

namespace resolveMapProvider {
const std::wstring& id() {
  static const std::wstring value(L"com.ostrell.vrd.codecs.USDResolveMapProvider");
  return value;
}
const std::wstring& name() {
  static const std::wstring value(L"USDResolveMapProvider");
  return value;
}
const std::wstring& description() {
  static const std::wstring value(L"Resolves URIs for embedded files in USD/USDZ archives.");
  return value;
}
} // namespace resolveMapProvider

namespace adaptor {
const std::wstring& id() {
  static const std::wstring value(L"com.ostrell.vrd.codecs.USDAdaptor");
  return value;
}
const std::wstring& name() {
  static const std::wstring value(L"USD Adaptor");
  return value;
}
const std::wstring& description() {
  static const std::wstring value(L"Resolves embedded resources within USD archives.");
  return value;
}
} // namespace adaptor

const std::wstring& encoderAttributePrefix() {
  static const std::wstring value(L"/enc/");
  return value;
}
const std::wstring& objectIdKey() {
  // Calling the accessor rather than reading a global means the prefix exists by the time it is
  // appended to, whichever key is asked for first.
  static const std::wstring value(encoderAttributePrefix() + L"objectID");
  return value;
}
const std::wstring& metaDataPrefix() {
  static const std::wstring value(encoderAttributePrefix() + L"metaData/");
  return value;
}
bool selectMetaDataKey(const std::wstring& key, std::wstring& name) {
  const std::wstring& prefix = metaDataPrefix();
  // A key shorter than the prefix is compared with the characters it has, so it simply differs and
  // nothing is thrown. "/enc/metaData/author" passes and yields "author"; "/enc/objectID" is
  // refused, and so is "/enc/metaData" without its final slash.
  if (key.compare(0, prefix.size(), prefix) != 0)
    return false;
  name = key.substr(prefix.size());
  return true;
}

const std::wstring& randomSeedKey() {
  static const std::wstring value(L"RandomSeed");
  return value;
}
const std::wstring& ruleFileKey() {
  static const std::wstring value(L"RuleFile");
  return value;
}
const std::wstring& startRuleKey() {
  static const std::wstring value(L"StartRule");
  return value;
}

const Namespace& rootNamespace() {
  static const Namespace value{"Plenwick"};
  return value;
}
const Namespace& objectMetaDataNamespace() {
  static const Namespace value(extended(rootNamespace(), "Object"));
  return value;
}
const Namespace& objectIdNamespace() {
  static const Namespace value(extended(rootNamespace(), "ID"));
  return value;
}
const Namespace& reportsNamespace() {
  static const Namespace value(extended(rootNamespace(), "Reports"));
  return value;
}
const Namespace& ruleNamespace() {
  static const Namespace value(extended(rootNamespace(), "Rule"));
  return value;
}
const Namespace& userAttributesNamespace() {
  // Extends the rule namespace, not the root, which makes this the one namespace here with three
  // elements.
  static const Namespace value(extended(ruleNamespace(), "User"));
  return value;
}
std::string joinNamespace(const Namespace& elements, const std::string& delimiter) {
  std::string joined;
  for (const std::string& element : elements) {
    // The delimiter goes in front of an element once there is text before it, so none leads or
    // trails. The user namespace joined with ":" gives "Plenwick:Rule:User", a single element
    // gives itself, and an empty list gives the empty text.
    if (!joined.empty())
      joined += delimiter;
    joined += element;
  }
  return joined;
}

const std::map<std::wstring, int>& textureKeyIndices() {
  static const std::map<std::wstring, int> value{{L"diffuseMap", 0},   {L"bumpMap", 1},      {L"specularMap", 3},
                                                 {L"opacityMap", 4},   {L"normalMap", 5},    {L"emissiveMap", 6},
                                                 {L"occlusionMap", 7}, {L"roughnessMap", 8}, {L"metallicMap", 9}};
  return value;
}
bool findTextureIndex(const std::wstring& key, int& index) {
  const auto& table = textureKeyIndices();
  // Uses find because the table is constant and an unknown key must not add an entry. The match is
  // exact, including case: "normalMap" gives 5, "normalmap" is a miss.
  const auto found = table.find(key);
  if (found == table.end())
    return false;
  index = found->second;
  return true;
}

const std::string& materialRootPath() {
  // The token has to be initialized before the path that is built from it on the next line.
  static const std::string token("Materials");
  static const std::string value("/" + token);
  return value;
}

} // namespace usd
