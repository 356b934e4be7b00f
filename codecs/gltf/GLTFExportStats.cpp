//===- codecs/gltf/GLTFExportStats.cpp - Statistics of one glTF file -------===//
#include "codecs/gltf/GLTFExportStats.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/VRDUtils.h"

namespace gltf {

// Gathers counts in parallel lists while meshes and materials are reported, then turns them into
// two attribute maps. The mesh lists share one index, which addMesh extends and addOccurrence
// finds through prototypeStart; the material names and each slot's texture names share another.
// The flags decide which lists grow, so they have to be set before the first add and stay
// unchanged until the maps are created.
const wchar_t* const TEXTURE_SLOTS[5] = {L"baseColorTexture", L"metallicRoughnessTexture", L"normalTexture",
                                         L"emissiveTexture", L"occlusionTexture"};

// The lists must grow together, since one index addresses them all. The mesh itself counts as its
// first occurrence, hence the 1 here and in the material count.
void GLTFExportStats::addMesh(const std::wstring& name, int32_t polygons, const std::wstring& materialName) {
  if (!writeLog)
    return;
  meshNames.push_back(name);
  polygonCounts.push_back(polygons);
  occurrences.push_back(1);
  if (includeMaterials)
    meshMaterials.push_back({{materialName, 1}});
}

void GLTFExportStats::addOccurrence(int32_t node, size_t k, const std::wstring& materialName) {
  if (!writeLog)
    return;
  const auto start = prototypeStart.find(node);
  if (start == prototypeStart.end())
    return;
  // With prototypeStart[4] = 7, the call for node 4 and k = 2 raises occurrences[9]. Unknown nodes
  // and indices past the end change nothing.
  const size_t index = static_cast<size_t>(start->second) + k;
  if (index < occurrences.size())
    ++occurrences[index];
  // An occurrence may use another material than the prototype, so counts are kept per name; a new
  // name starts at 0 before the increment.
  if (includeMaterials && index < meshMaterials.size())
    ++meshMaterials[index][materialName];
}

void GLTFExportStats::addMaterial(const std::wstring& name) {
  if (!writeLog || !includeMaterials)
    return;
  materialNames.push_back(name);
  // Gives every known slot an empty entry for the new material, which keeps position i in each
  // list tied to material i.
  for (auto& [key, names] : textureNames)
    names.emplace_back();
}

void GLTFExportStats::setTextureName(const std::wstring& key, const std::wstring& name) {
  if (!writeLog || !includeMaterials || materialNames.empty())
    return;
  std::vector<std::wstring>& names = textureNames[key];
  // A slot first used by the third material gets a new list resized to 3: two empty names, then
  // this one. addMaterial has to come first, as the last entry belongs to the current material.
  names.resize(materialNames.size());
  names.back() = name;
}

namespace {

// The pointers borrow from values, which must stay unchanged until the call returns.
void setStrings(vrd::AttributeMapBuilder& builder, const wchar_t* key, const std::vector<std::wstring>& values) {
  std::vector<const wchar_t*> pointers;
  for (const std::wstring& value : values)
    pointers.push_back(value.c_str());
  (void)builder.setStringArray(key, pointers.data(), pointers.size());
}

} // namespace

const vrd::AttributeMap* GLTFExportStats::createMeshStatistics() const {
  if (!writeLog)
    return nullptr;
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  int32_t total = 0;
  for (int32_t count : polygonCounts)
    total += count;
  (void)builder->setInt(L"Total Polygons", total);
  (void)builder->setInt(L"Total Meshes", static_cast<int32_t>(meshNames.size()));
  setStrings(*builder, L"Name", meshNames);
  (void)builder->setIntArray(L"Polygons", polygonCounts.data(), polygonCounts.size());
  if (instanced)
    (void)builder->setIntArray(L"Instance Occurrences", occurrences.data(), occurrences.size());
  if (includeMaterials) {
    std::vector<std::wstring> materials;
    for (const std::map<std::wstring, uint64_t>& counts : meshMaterials) {
      std::wstring text;
      // Instanced meshes list each material with its count in name order, trailing comma included,
      // as in "brick(3),glass(1),". Otherwise the first name alone is the text.
      if (instanced) {
        for (const auto& [name, count] : counts)
          text += name + L"(" + std::to_wstring(count) + L"),";
      } else if (!counts.empty()) {
        text = counts.begin()->first;
      }
      materials.push_back(text);
    }
    setStrings(*builder, L"Material", materials);
  }
  return builder->createAttributeMap();
}

const vrd::AttributeMap* GLTFExportStats::createMaterialStatistics() const {
  if (!writeLog || !includeMaterials)
    return nullptr;
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  (void)builder->setInt(L"Total Materials", static_cast<int32_t>(materialNames.size()));
  setStrings(*builder, L"Name", materialNames);
  for (const auto& [key, names] : textureNames) {
    // Works on a copy because the method is const, and makes each slot's array as long as "Name".
    std::vector<std::wstring> padded = names;
    padded.resize(materialNames.size());
    setStrings(*builder, key.c_str(), padded);
  }
  return builder->createAttributeMap();
}

} // namespace gltf
