//===- codecs/materialfile/SRLMatEncoder.cpp - Materials written as material files ===//
#include "codecs/materialfile/SRLMatEncoder.h"

#include "codecs/common/OptionReaders.h"
#include "codecs/common/TextureExport.h"
#include "codecs/materialfile/MaterialFileLine.h"
#include "codecs/materialfile/MaterialFileOptions.h"
#include "codecs/materialfile/PrefixedNamePreparator.h"

#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/Geometry.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialUtils.h"
#include "vrdx/Mesh.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/ShapeUtils.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"

#include <map>
#include <vector>

namespace materialfile {

namespace {

// Gathers the distinct materials of the leaves and writes each as a text file of key and value
// lines. encode only fills mMaterials; nothing is written until finish passes the callbacks to
// writeMaterials, which calls writeMaterialFile once per material. That method opens the file,
// then walks the material's records and has textureReference export each map's texture while the
// file is still open. File names share one namespace over all materials, whereas texture names and
// the record of written textures start afresh for each.
constexpr uint32_t FILE_NAME_ENTITY = 5;
const std::wstring kExtension = L".srlmat";

// Textures by value: a material answers a texture object per attribute, so
// equal textures of two attributes are different objects.
struct TextureOrder {
  // Dereferences both sides, so neither may be null; textureReference returns for an absent
  // texture before it touches the map.
  bool operator()(const std::shared_ptr<vrdx::Texture>& a, const std::shared_ptr<vrdx::Texture>& b) const {
    return static_cast<const vrdx::ComparableContent&>(*a) < static_cast<const vrdx::ComparableContent&>(*b);
  }
};

// Written textures and their paths: one material file writes each texture
// once, however many of its attributes use it.
using WrittenTextures = std::map<std::shared_ptr<vrdx::Texture>, std::wstring, TextureOrder>;

// The path of the texture that the map attribute \p name refers to,
// relative to \p folder, writing the texture on its first use; empty for an
// absent or invalid texture.
std::wstring textureReference(const vrdx::Material& material, const std::wstring& name, const std::wstring& folder,
                              vrd::SimpleOutputCallbacks& callbacks, const PrefixedNamePreparator& preparator,
                              const vrdx::NamePreparator::NamespaceInfoPtr& textureNamespace,
                              WrittenTextures& written) {
  const auto [arrayKey, item] = vrdx::Material::getShaderTextureArrayKeyAndIndexFromSRLMapName(name);
  const std::shared_ptr<vrdx::Texture> texture = material.getTexture(arrayKey, item);
  if (!texture || !texture->isValid())
    return std::wstring();
  const auto found = written.find(texture);
  if (found != written.end())
    return found->second;
  common::TextureFormat format = 0;
  // The base name is left empty because the folder is expected to come from the preparator, which
  // was built with it. The check that follows makes sure it did.
  const std::wstring fileName =
      common::writeTexture(texture, &callbacks, preparator, textureNamespace, std::wstring(), 0, format);
  // A name shorter than the folder also compares unequal, so the substr below never starts past
  // the end. With folder "out/brick/", the name "out/brick/wood.png" passes and leaves "wood.png".
  if (fileName.compare(0, folder.size(), folder) != 0)
    throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "unexpected prefix");
  const std::wstring relative = fileName.substr(folder.size());
  written.emplace(texture, relative);
  return relative;
}

// Closes an open output, without initial-shape indices, when it goes.
class ClosingOutput {
public:
  ClosingOutput(vrd::SimpleOutputCallbacks& callbacks, uint64_t handle) : mCallbacks(callbacks), mHandle(handle) {}
  // A copy would close the same handle a second time.
  ClosingOutput(const ClosingOutput&) = delete;
  ClosingOutput& operator=(const ClosingOutput&) = delete;
  // The status is dropped because this may run while an exception unwinds the stack, where a
  // second throw would end the program.
  ~ClosingOutput() { (void)mCallbacks.close(mHandle, nullptr, 0); }

private:
  // Held by reference, so the callbacks must outlive this object.
  vrd::SimpleOutputCallbacks& mCallbacks;
  uint64_t mHandle;
};

} // namespace

bool SRLMatEncoder::MaterialOrder::operator()(const std::shared_ptr<vrdx::Material>& a,
                                              const std::shared_ptr<vrdx::Material>& b) const {
  // Compares the materials and not the pointers, so both must be non-null; collect keeps null out
  // of the set.
  return *a < *b;
}

SRLMatEncoder::SRLMatEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : vrdx::MaterialEncoder(id, options, callbacks) {}

SRLMatEncoder::~SRLMatEncoder() = default;

void SRLMatEncoder::encode(vrdx::GenerateContext& context, size_t initialShapeIndex) {
  const std::shared_ptr<vrdx::LeafIterator> leaves = vrdx::LeafIterator::create(context, initialShapeIndex);
  // A null leaf marks the end of the iteration, so an initial shape without leaves collects
  // nothing.
  for (std::shared_ptr<vrdx::Shape> leaf = leaves->getNext(); leaf; leaf = leaves->getNext())
    collect(*leaf);
}

void SRLMatEncoder::finish(vrdx::GenerateContext& context) {
  writeMaterials(context.getCallbacks());
}

void SRLMatEncoder::collect(const vrdx::Shape& leaf) {
  // The shape's own material decides: without one, the leaf adds nothing even if its mesh has a
  // material.
  const std::shared_ptr<vrdx::Material> own = leaf.getMaterial();
  if (own)
    collect(leafMaterial(own, leaf.getGeometry()));
}

std::shared_ptr<vrdx::Material> SRLMatEncoder::leafMaterial(const std::shared_ptr<vrdx::Material>& own,
                                                            const std::shared_ptr<vrdx::Geometry>& geometry) {
  // Geometry without a mesh, or whose first mesh has no material, leaves the
  // shape's own material to draw it with.
  if (!own || !geometry || geometry->getMeshes().empty() || !geometry->getMeshes().front())
    return own;
  const std::vector<std::shared_ptr<vrdx::Material>>& meshMaterials = geometry->getMeshes().front()->getMaterials();
  if (meshMaterials.empty() || !meshMaterials.front())
    return own;
  return vrdx::ShapeUtils::combineMaterials(*own, *meshMaterials.front());
}

void SRLMatEncoder::collect(const std::shared_ptr<vrdx::Material>& material) {
  // The null check guards MaterialOrder, which dereferences its arguments. When an equal material
  // is already in the set, insert keeps the earlier one.
  if (material)
    mMaterials.insert(material);
}

void SRLMatEncoder::writeMaterials(vrd::Callbacks* callbacks) const {
  vrd::SimpleOutputCallbacks& output = common::toSimpleOutputCallbacks(callbacks);
  const vrdx::DefaultNamePreparator preparator(L"_", L"_");
  // Shared by all materials of the run: two different materials may carry the same name, and with
  // a namespace each they would get the same folder and file.
  const vrdx::NamePreparator::NamespaceInfoPtr nameSpace = preparator.newNamespace();
  const std::wstring baseName = readBaseName(getOptions());
  for (const std::shared_ptr<vrdx::Material>& material : mMaterials)
    writeMaterialFile(getID(), output, preparator, nameSpace, baseName, *material);
}

std::wstring SRLMatEncoder::writeMaterialFile(const std::wstring& encoderId, vrd::SimpleOutputCallbacks& callbacks,
                                              const vrdx::NamePreparator& namePreparator,
                                              const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace,
                                              const std::wstring& baseName, const vrdx::Material& material) {
  // A flat list in which keys and values alternate; the loop below relies on that order.
  const std::vector<std::wstring> records = vrdx::MaterialUtils::getMaterialAsSRLStrings(material, true);
  std::wstring name = material.name();
  // Changes name in place, and the result is used for both folder and file: base name "out" and
  // legal name "brick" give "out/brick/brick.srlmat".
  namePreparator.legalizeAndUniquify(name, FILE_NAME_ENTITY, nameSpace);
  const std::wstring folder = baseName + L"/" + name + L"/";
  const std::wstring fileName = folder + name + kExtension;
  const PrefixedNamePreparator texturePreparator(folder);
  // New for each material, since texture names only have to differ within one folder.
  const vrdx::NamePreparator::NamespaceInfoPtr textureNamespace = texturePreparator.newNamespace();
  // Holds paths relative to this folder, so it must not be carried over to the next material,
  // where they would point to the wrong place.
  WrittenTextures written;

  vrd::Status status = vrd::STATUS_OK;
  const uint64_t handle =
      callbacks.open(encoderId.c_str(), vrd::CT_MATERIAL, fileName.c_str(), vrd::SimpleOutputCallbacks::SE_UTF8,
                     vrd::SimpleOutputCallbacks::REPLACE, &status);
  // Checked before the closing object is created, so a handle from a failed open is never closed.
  if (status != vrd::STATUS_OK) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to open file/block '%s': %s") %
        encoderId % fileName % common::getStatusDescription(status);
    throw vrdx::StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE);
  }
  // A texture export that fails leaves the call; the file is closed all the
  // same.
  const ClosingOutput output(callbacks, handle);
  // Writing the bound as i + 1 < size() keeps it right for an empty list, where size() - 1 would
  // wrap around to a huge number. A last key without a value is left out.
  for (size_t i = 0; i + 1 < records.size(); i += 2) {
    const std::wstring& key = records[i];
    // For a map, the record's own value is replaced by the path relative to the folder, so the
    // material file and its textures can be moved together. An absent or invalid texture gives a
    // line with an empty value.
    const std::wstring value = isTextureMapName(key) ? textureReference(material, key, folder, callbacks,
                                                                        texturePreparator, textureNamespace, written)
                                                     : records[i + 1];
    (void)callbacks.write(handle, formatMaterialFileLine(key, value).c_str());
  }
  // The full name including the base name, unlike the texture paths inside the file.
  return fileName;
}

} // namespace materialfile
