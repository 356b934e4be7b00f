//===- codecs/citygml/Document.h - Everything one CityGML document holds --===//
//
// The encoder collects the city objects of every initial shape and the
// shared appearance members in memory and writes them as one document when
// it finishes: the frame around the members, the root element's
// declarations and schema locations, and the member order.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_DOCUMENT_H
#define VRD_CODECS_CITYGML_DOCUMENT_H

#include "codecs/citygml/AppearanceMemberIndex.h"
#include "codecs/citygml/AppearanceMembers.h"
#include "codecs/citygml/Nodes.h"

#include "vrdx/NamePreparator.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace vrd {
class SimpleOutputCallbacks;
}
namespace vrdx {
class EncodePreparator;
}

namespace gml {

class XmlWriter;

struct Document {
  Document(int32_t lod, vrdx::EncodePreparator& encodePreparator, vrdx::NamePreparator& namePreparator,
           vrdx::NamePreparator::NamespaceInfoPtr textureNamespace, vrd::SimpleOutputCallbacks* callbacks);

  /// The version the document is written in: mVersion, 3 when unset.
  int32_t version() const { return mVersion.value_or(3); }

  /// One list per encoded initial shape, in encode order.
  std::vector<std::vector<std::shared_ptr<RootNode>>> mCityObjects;
  /// Shared by all city objects, in creation order.
  std::vector<std::shared_ptr<AppearanceMemberNode>> mAppearanceMembers;
  /// Finds the member of a material without scanning every member.
  AppearanceMemberIndex mMemberIndex;
  int32_t mLod;
  std::set<std::wstring> mNamespacePrefixes;
  std::optional<int32_t> mVersion;
  vrdx::EncodePreparator& mEncodePreparator;
  vrdx::NamePreparator& mNamePreparator;
  vrdx::NamePreparator::NamespaceInfoPtr mTextureNamespace;
  /// Not owned; null when the host's callbacks are of another kind.
  vrd::SimpleOutputCallbacks* mCallbacks;
};

/// The declaration, core:CityModel with rootAttributes, the city-object
/// members of every shape, the appearance members and the closing tag; the
/// stream is flushed at the end. Writer errors pass through; what was
/// written stays.
void writeDocument(Document& document, std::ostream& stream, int32_t precision);

/// Prefix to namespace of the used module prefixes (the root element's
/// "core" always among them), "schemaLocation" when one is used, then the
/// base namespaces of the document's version.
std::map<std::wstring, std::wstring> rootAttributes(const Document& document);

/// Namespace and schema location of every module prefix of \p declared, in
/// prefix order, separated by single spaces.
std::wstring schemaLocationOf(const std::map<std::wstring, std::wstring>& declared, int32_t version);

void writeCityObjectMembers(XmlWriter& writer, const std::vector<std::shared_ptr<RootNode>>& nodes);

/// app:appearanceMember (2.0) or core:appearanceMember holding one
/// app:Appearance with every member; nothing for an empty list.
void writeAppearanceMembers(XmlWriter& writer, const std::vector<std::shared_ptr<AppearanceMemberNode>>& members);

} // namespace gml

#endif // VRD_CODECS_CITYGML_DOCUMENT_H
