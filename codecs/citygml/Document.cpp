//===- codecs/citygml/Document.cpp - Everything one CityGML document holds ===//
#include "codecs/citygml/Document.h"

#include "codecs/citygml/Identifiers.h"
#include "codecs/citygml/Namespaces.h"
#include "codecs/citygml/XmlWriter.h"

namespace gml {

namespace {

// Writes a collected document in one pass, after all city objects are in memory. writeDocument
// first copies the version and precision into the writer, then has rootAttributes turn the
// collected prefixes into namespace declarations and schema locations, and only then opens the
// root element and lets the nodes write themselves. The prefix set and the version must therefore
// be complete before it is called, since the root element comes out ahead of the members that use
// them.
constexpr char DECLARATION[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The root element is core:CityModel: its prefix is declared even when no
// member uses the core module.
constexpr wchar_t ROOT_PREFIX[] = L"core";

const ModuleNamespaceMap& moduleTable(int32_t version) {
  return version == 2 ? moduleNamespacesV2() : moduleNamespacesV3();
}

const NamespaceMap& baseTable(int32_t version) {
  return version == 2 ? baseNamespacesV2() : baseNamespacesV3();
}

} // namespace

Document::Document(int32_t lod, vrdx::EncodePreparator& encodePreparator, vrdx::NamePreparator& namePreparator,
                   vrdx::NamePreparator::NamespaceInfoPtr textureNamespace, vrd::SimpleOutputCallbacks* callbacks)
    : mLod(lod), mEncodePreparator(encodePreparator), mNamePreparator(namePreparator),
      mTextureNamespace(std::move(textureNamespace)), mCallbacks(callbacks) {}

std::wstring schemaLocationOf(const std::map<std::wstring, std::wstring>& declared, int32_t version) {
  const NamespaceMap& base = baseTable(version);
  const ModuleNamespaceMap& modules = moduleTable(version);
  std::wstring text;
  for (const auto& entry : declared) {
    // Base namespaces get no schema location entry, even when their prefix is among the declared
    // ones.
    if (base.count(entry.first) != 0)
      continue;
    const auto module = modules.find(entry.first);
    if (module == modules.end())
      continue;
    text += module->second.first;
    text += L' ';
    text += module->second.second;
    text += L' ';
  }
  // Each pair ends in a blank, so two modules give "ns1 loc1 ns2 loc2 " and the last blank is cut
  // here.
  if (!text.empty())
    text.pop_back();
  return text;
}

std::map<std::wstring, std::wstring> rootAttributes(const Document& document) {
  const int32_t version = document.version();
  const ModuleNamespaceMap& modules = moduleTable(version);
  std::map<std::wstring, std::wstring> result;
  // A prefix that is no module of this version is passed over silently, and one already declared
  // keeps its entry.
  auto declare = [&](const std::wstring& prefix) {
    const auto module = modules.find(prefix);
    if (module != modules.end())
      result.emplace(prefix, module->second.first);
  };
  declare(ROOT_PREFIX);
  for (const std::wstring& prefix : document.mNamespacePrefixes)
    declare(prefix);
  // At this point result holds module prefixes only, so the map can serve directly as the list of
  // declared ones.
  const std::wstring location = schemaLocationOf(result, version);
  if (!location.empty())
    result.emplace(L"schemaLocation", location);
  for (const auto& entry : baseTable(version))
    result.emplace(entry.first, entry.second);
  return result;
}

void writeCityObjectMembers(XmlWriter& writer, const std::vector<std::shared_ptr<RootNode>>& nodes) {
  for (const std::shared_ptr<RootNode>& node : nodes) {
    writer.startElement(L"core:cityObjectMember");
    node->write(writer);
    writer.endElement();
  }
}

void writeAppearanceMembers(XmlWriter& writer, const std::vector<std::shared_ptr<AppearanceMemberNode>>& members) {
  // Returning here avoids an app:Appearance element without content.
  if (members.empty())
    return;
  const bool v3 = writer.mVersion >= 3;
  writer.startElement(v3 ? L"core:appearanceMember" : L"app:appearanceMember");
  // GML 3.2 wants an id on every GML object, app:Appearance among them.
  writer.startElement(L"app:Appearance", v3 ? generateId() : std::wstring());
  for (const std::shared_ptr<AppearanceMemberNode>& member : members)
    member->write(writer);
  writer.endElement();
  writer.endElement();
}

void writeDocument(Document& document, std::ostream& stream, int32_t precision) {
  XmlWriter writer(stream);
  writer.mVersion = document.version();
  writer.mPrecision = precision;
  // The size less one leaves out the literal's terminating null character.
  stream.write(DECLARATION, sizeof(DECLARATION) - 1);
  writer.mRootAttributes = rootAttributes(document);
  writer.openCityModel();
  for (const std::vector<std::shared_ptr<RootNode>>& nodes : document.mCityObjects)
    writeCityObjectMembers(writer, nodes);
  writeAppearanceMembers(writer, document.mAppearanceMembers);
  // The root's closing tag goes straight to the stream instead of through endElement, indented by
  // mDepth blanks.
  std::string closing(writer.mDepth, ' ');
  closing += "</core:CityModel>\n";
  stream.write(closing.data(), static_cast<std::streamsize>(closing.size()));
  stream.flush();
}

} // namespace gml
