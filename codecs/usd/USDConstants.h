//===- codecs/usd/USDConstants.h - Ids, keys and namespaces of the USD plug-in ===//
//
// Every value is a function-local static: built on first use, never changed
// afterwards, read from any thread without a lock.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDCONSTANTS_H
#define VRD_CODECS_USD_USDCONSTANTS_H

#include <map>
#include <string>
#include <vector>

namespace vrdx {
class FileExtensions;
}

namespace usd {

namespace encoder {
const std::wstring& id();
const std::wstring& name();
const std::wstring& description();
/// ".usdc", ".usdz": item 0 is the layer suffix the base name keeps, item 1
/// the suffix of the single-file package.
const vrdx::FileExtensions& fileExtensions();
} // namespace encoder

namespace decoder {
const std::wstring& id();
const std::wstring& name();
const std::wstring& description();
/// ".usd", ".usda", ".usdc", ".usdz".
const vrdx::FileExtensions& fileExtensions();
} // namespace decoder

namespace resolveMapProvider {
const std::wstring& id();
const std::wstring& name();
const std::wstring& description();
} // namespace resolveMapProvider

namespace adaptor {
const std::wstring& id();
const std::wstring& name();
const std::wstring& description();
} // namespace adaptor

/// "/enc/", the namespace of shape attributes addressed to encoders.
const std::wstring& encoderAttributePrefix();
/// "/enc/objectID".
const std::wstring& objectIdKey();
/// "/enc/metaData/"; only keys that continue after its final "/" are
/// metadata.
const std::wstring& metaDataPrefix();
/// The metadata name of \p key with the prefix removed; false when \p key
/// is not a metadata key.
bool selectMetaDataKey(const std::wstring& key, std::wstring& name);

/// Keys of the rule attribute map written under the rule namespace.
const std::wstring& randomSeedKey(); ///< "RandomSeed"
const std::wstring& ruleFileKey();   ///< "RuleFile"
const std::wstring& startRuleKey();  ///< "StartRule"

/// Attribute namespaces as UTF-8 name elements, each its parent plus one.
using Namespace = std::vector<std::string>;
const Namespace& rootNamespace();           ///< Plenwick
const Namespace& objectMetaDataNamespace(); ///< Plenwick:Object
const Namespace& objectIdNamespace();       ///< Plenwick:ID
const Namespace& reportsNamespace();        ///< Plenwick:Reports
const Namespace& ruleNamespace();           ///< Plenwick:Rule
const Namespace& userAttributesNamespace(); ///< Plenwick:Rule:User
/// The elements joined by \p delimiter (":" for attribute names, "/" in
/// messages).
std::string joinNamespace(const Namespace& elements, const std::string& delimiter);

/// The decoder's texture keys and their texture indices; index 2 has none.
const std::map<std::wstring, int>& textureKeyIndices();
/// The index of \p key; false when the table has no such key.
bool findTextureIndex(const std::wstring& key, int& index);

/// "/Materials", parent of every material prim.
const std::string& materialRootPath();

} // namespace usd

#endif // VRD_CODECS_USD_USDCONSTANTS_H
