//===- codecs/obj/MTLEncoder.cpp - Materials as a Wavefront MTL library ---===//
#include "codecs/obj/MTLEncoder.h"

#include "codecs/common/MaterialTextures.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"
#include "codecs/common/OutputStreams.h"
#include "codecs/common/TextureExport.h"
#include "codecs/obj/OBJOptions.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/AsciiFileNamePreparator.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <map>

namespace opts = common::options;

namespace {

// Writes a list of materials as one MTL text and exports their textures along the way. encode
// opens the library, streams one newmtl block per material into the open handle and closes it at
// the end. Each texture is looked up by content in a map that spans the whole library, so a
// texture met again reuses its first reference. When logging is on, names and references are
// gathered during the loop and reported after the last write but before the close, because the
// report needs the handle.
constexpr double NO_SPECULAR = 0.000001;
constexpr int SKIP = 1;
// Bump, diffuse, opacity and specular maps.
constexpr int MTL_TEXTURE_KINDS =
    (1 << common::MaterialTextureEnumerator::BUMP) | (1 << common::MaterialTextureEnumerator::DIFFUSE) |
    (1 << common::MaterialTextureEnumerator::OPACITY) | (1 << common::MaterialTextureEnumerator::SPECULAR);

// Textures by content; an empty pointer first.
struct TextureOrder {
  // Null is sorted first to keep this a strict ordering without dereferencing it: (null, x) is
  // true, (x, null) is false, and two nulls count as equal, as std::map requires.
  bool operator()(const std::shared_ptr<vrdx::Texture>& a, const std::shared_ptr<vrdx::Texture>& b) const {
    if (a == nullptr || b == nullptr)
      return a == nullptr && b != nullptr;
    return static_cast<const vrdx::ComparableContent&>(*a) < static_cast<const vrdx::ComparableContent&>(*b);
  }
};

// Writes exactly three components: missing ones become 0 and further ones are dropped, so a color
// of just 0.5 under "Kd" gives "Kd 0.5 0 0".
void writeColor(std::wostream& out, const wchar_t* tag, const std::vector<double>& color) {
  out << tag;
  for (size_t c = 0; c < 3; ++c)
    out << L' ' << (c < color.size() ? color[c] : 0.0);
  out << L'\n';
}

// One valid specular map, one color component or the reflectivity is enough. The answer selects
// the illum value and whether the material's own Ks and Ns are written.
bool hasSpecularTerm(const vrdx::Material& material) {
  if (common::hasValidTexture(material.specularMap()))
    return true;
  const std::vector<double>& specular = material.specularColor();
  // The negated comparison is also true for NaN, which therefore counts as specular, as does a
  // value equal to the limit.
  for (double component : specular)
    if (!(component < NO_SPECULAR))
      return true;
  return !(material.reflectivity() < NO_SPECULAR);
}

// The bump text stops after "-bm " because encode must add the factor before the file name. The
// default case stands for the specular map, the only other kind that MTL_TEXTURE_KINDS lets
// through.
const wchar_t* textureStatement(int kind) {
  switch (kind) {
  case common::MaterialTextureEnumerator::BUMP: return L"bump -bm ";
  case common::MaterialTextureEnumerator::DIFFUSE: return L"map_Kd ";
  case common::MaterialTextureEnumerator::OPACITY: return L"map_d ";
  default: return L"map_Ks ";
  }
}

} // namespace

MTLEncoder::MTLEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<MTLEncoder>(id, options, callbacks) {}

MTLEncoder::~MTLEncoder() = default;

void MTLEncoder::encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) {
  std::wstring baseName = L"vrd_mtl_encoder";
  bool collectTextures = true;
  bool writeLog = false;
  int existingFiles = 0;
  // Without an option map the defaults above stay in force.
  if (const vrd::AttributeMap* options = getOptions()) {
    baseName = obj::readString(*options, opts::baseName::key(), baseName);
    collectTextures = obj::readBool(*options, opts::collectTextures::key(), true);
    writeLog = obj::readBool(*options, opts::writeLog::key(), false);
    existingFiles = obj::readEnum(*options, opts::existingFiles::key(), opts::existingFiles::enumerants(), 0);
  }
  const auto openMode =
      existingFiles == SKIP ? vrd::SimpleOutputCallbacks::IF_NOT_EXISTING : vrd::SimpleOutputCallbacks::REPLACE;
  const std::wstring fileName = baseName + L".mtl";

  vrd::SimpleOutputCallbacks& callbacks = common::toSimpleOutputCallbacks(getCallbacks());
  vrd::Status status = vrd::STATUS_OK;
  const uint64_t handle = callbacks.open(getID().c_str(), vrd::CT_MATERIAL, fileName.c_str(),
                                         vrd::SimpleOutputCallbacks::SE_UTF8, openMode, &status);
  // Must come before the general status check, which would turn the skip into an exception. The
  // return also comes before any texture is exported.
  if (status == vrd::STATUS_FILE_ALREADY_EXISTS) {
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "Encoder '%s' : must not override, skipping write operation of '%s'.") %
        getID() % fileName;
    return;
  }
  if (status != vrd::STATUS_OK) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to create file/block '%s'.") % getID() %
        fileName;
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  }

  // Lives outside the material loop, so materials share texture files and not just the maps of one
  // material.
  std::map<std::shared_ptr<vrdx::Texture>, std::wstring, TextureOrder> written;
  const vrdx::AsciiFileNamePreparator namePreparator(L"_", L"_");
  const vrdx::NamePreparator::NamespaceInfoPtr textureNamespace = namePreparator.newNamespace();
  std::vector<std::wstring> names;
  // Per texture ordinal, one reference per material.
  std::vector<std::vector<std::wstring>> columns;

  bool ok = true;
  try {
    // The stream exists only within the try block, so it is gone before the handle is closed on
    // either path.
    common::SimpleOutputCallbackOStream<wchar_t, 0> out(&callbacks, handle);
    for (size_t index = 0; index < contents.size(); ++index) {
      // The type is checked as the loop gets there, so blocks of earlier materials may already be
      // written when this throws.
      const auto material = std::dynamic_pointer_cast<vrdx::Material>(contents[index]);
      if (material == nullptr)
        throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE, "the material library takes materials only");
      const bool specular = hasSpecularTerm(*material);
      out << L"newmtl " << material->name() << L'\n';
      out << L"illum " << (specular ? 4 : 3) << L'\n';
      writeColor(out, L"Ka", material->ambientColor());
      writeColor(out, L"Kd", material->diffuseColor());
      if (writeLog)
        names.push_back(material->name());
      if (specular) {
        writeColor(out, L"Ks", material->specularColor());
        out << L"Ns " << material->shininess() << L'\n';
      } else {
        // Both statements are written even without a specular term, as exact zeros; the material's
        // shininess is then not used.
        out << L"Ks 0 0 0\nNs 0\n";
      }
      out << L"d " << material->opacity() << L'\n';
      out << L"Tf 1.0 1.0 1.0\nNi 1.0\n";

      common::MaterialTextureEnumerator textures(material, MTL_TEXTURE_KINDS);
      size_t ordinal = 0;
      // Further layers are skipped before the ordinal is raised, so ordinals number the written
      // maps without gaps: two diffuse layers and one opacity map take the ordinals 0 and 1.
      while (textures.next()) {
        // Only the first texture of a slot counts.
        if (textures.getIndex() != 0)
          continue;
        const std::shared_ptr<vrdx::Texture>& texture = textures.getTexture();
        auto found = written.find(texture);
        if (found == written.end()) {
          std::wstring reference;
          const std::shared_ptr<vrdx::URI> uri = texture->getURI();
          // The original path is used only if collecting is off and the URI is a file path. Any
          // other texture, such as one without a URI, is exported regardless, as there is no path
          // to refer to.
          if (!collectTextures && uri != nullptr && uri->isFilePath()) {
            reference = uri->getPath();
          } else {
            common::TextureFormat format = 0;
            reference = common::writeTexture(texture, &callbacks, namePreparator, textureNamespace, baseName,
                                             existingFiles, format);
          }
          // Original paths are remembered as well as exported names, so both branches run once per
          // distinct texture.
          found = written.emplace(texture, reference).first;
        }
        out << textureStatement(textures.getKind());
        // The factor belongs to the material and not to the shared texture, so it is written here
        // and kept out of the stored reference. A value of 0.5 gives "bump -bm 0.5 " and then the
        // name.
        if (textures.getKind() == common::MaterialTextureEnumerator::BUMP)
          out << material->bumpValue() << L' ';
        out << found->second << L'\n';
        if (writeLog) {
          // A new column starts with an empty text for every material, which keeps row numbers
          // equal to material indices. If only the last of three materials has a second map,
          // column 1 holds two empty texts and then its reference.
          if (columns.size() <= ordinal)
            columns.resize(ordinal + 1, std::vector<std::wstring>(contents.size()));
          columns[ordinal][index] = found->second;
        }
        ++ordinal;
      }
      out << L'\n';
    }
    // Flushed explicitly, while the outcome can still be kept. A failure is only noted in ok,
    // because the handle has yet to be closed.
    ok = out.buffer().flushBuffer() && out.good();
  } catch (...) {
    // The library stays as far as it got; the handle must not leak.
    (void)callbacks.close(handle, nullptr, 0);
    throw;
  }

  if (writeLog) {
    const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
    const auto setStrings = [&builder](const std::wstring& key, const std::vector<std::wstring>& values) {
      // Holds pointers into the strings of values, so it is valid only as long as they are; both
      // outlast the call below.
      std::vector<const wchar_t*> texts;
      for (const std::wstring& value : values)
        texts.push_back(value.c_str());
      (void)builder->setStringArray(key.c_str(), texts.data(), texts.size());
    };
    // The loop has finished for all materials at this point, so the name list and each texture
    // column have one entry per material.
    setStrings(L"Name", names);
    (void)builder->setInt(L"Total Materials", static_cast<int32_t>(names.size()));
    for (size_t t = 0; t < columns.size(); ++t)
      setStrings(L"Texture_" + std::to_wstring(t), columns[t]);
    const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(builder->createAttributeMap());
    (void)callbacks.logStats(handle, nullptr, 0, vrd::CT_MATERIAL, map.get());
  }

  // close stands first so that it runs even when ok is false; with the operands swapped, the short
  // circuit would leave the handle open after a failed flush.
  if (callbacks.close(handle, nullptr, 0) != vrd::STATUS_OK || !ok) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to close file/block '%s'.") % getID() %
        fileName;
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  }
}
