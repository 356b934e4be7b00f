//===- codecs/materialfile/SRLMatDecoder.cpp - Material files read as materials ===//
#include "codecs/materialfile/SRLMatDecoder.h"

#include "codecs/common/EncoderUtils.h"
#include "codecs/materialfile/MaterialFileLine.h"

#include "util/StringConversion.h"
#include "vrd/Attributable.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/Table.h"
#include "vrdx/Texture.h"

#include <exception>
#include <stdexcept>

namespace materialfile {

namespace {

// Turns the flat cell sequence of a resolved table into the attributes of one material. decode
// gets the table from the data backend under its own key, looks up the type of each name on a
// blank material and sets the value on a second builder through the setter for that type. Texture
// map names go through resolveTexture, which shares that builder. The blank material is only
// asked, so attributes already set never change how later names are typed. What a single record
// throws becomes text in the warnings, and the loop goes on.
const std::wstring kDiffuseMap = L"diffuseMap";

// The text of what a record's handler threw, for its warning line.
std::wstring currentErrorText() {
  // The bare throw raises the exception being handled again to find its type, so this may only be
  // called inside a catch block; without an active exception it would end the program.
  try {
    throw;
  } catch (const std::exception& e) {
    return util::toUTF16FromOSNarrow(e.what());
  } catch (...) {
    return L"unspecified error";
  }
}

// The type the material gives a name; 0 (undefined) for names it does not
// know, which material implementations may also refuse by throwing.
uint8_t typeOf(const vrdx::Material& blank, const std::wstring& name) {
  try {
    if (blank.hasKey(name))
      return blank.getType(name);
  } catch (...) {
  }
  return vrd::Attributable::PT_UNDEFINED;
}

} // namespace

SRLMatDecoder::SRLMatDecoder() = default;
SRLMatDecoder::~SRLMatDecoder() = default;

void SRLMatDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& /*stream*/,
                           vrd::Cache* cache, const std::wstring& key, const vrdx::ResolveMap* resolveMap,
                           std::wstring& warnings) {
  // Cleared before the table is resolved, so a throw from there leaves the caller an empty list
  // and not stale contents.
  results.clear();
  // Asked as a table, the same key reaches the CSV decoder (asked as a
  // material it would reach this decoder again).
  const std::shared_ptr<vrdx::Table> table = vrdx::DataBackend::resolveTable(cache, key, resolveMap, &warnings);

  vrdx::MaterialBuilder blankBuilder;
  const std::shared_ptr<vrdx::Material> blank = blankBuilder.createSharedAndReset();
  // Stands in for an empty value of any map name, not just the diffuse one.
  const std::shared_ptr<vrdx::Texture> defaultTexture = blank->getTexture(kDiffuseMap, 0);
  vrdx::MaterialBuilder builder;

  const vrdx::Table::StringCellsPtr cells = table->getStringCells();
  const vrdx::Table::FloatCellsPtr numbers = table->getFloatCells();
  const size_t count = cells->size();
  // Cells pair up by position alone: a, 1, b, 2, c gives (a, 1) and (b, 2), and at i = 4 the lone
  // c has no cell after it, which the check below catches before the value is read.
  for (size_t i = 0; i < count; i += 2) {
    const std::wstring& name = *(*cells)[i];
    if (i + 1 >= count) {
      warnings += L"key " + name + L": no value, ignoring" + L".\n";
      continue;
    }
    const std::wstring& value = *(*cells)[i + 1];
    const uint8_t type = typeOf(*blank, name);
    switch (type) {
    case vrd::Attributable::PT_STRING:
      // Map names are typed as strings as well, so they must be told apart here; otherwise the
      // reference would be set as plain text and no texture resolved.
      if (isTextureMapName(name)) {
        try {
          resolveTexture(cache, builder, key, value, resolveMap, name, defaultTexture, warnings);
        } catch (...) {
          warnings += L"key " + name + L" failed, ignoring. Error: " + currentErrorText() + L".\n";
        }
      } else {
        try {
          builder.setString(name, value);
        } catch (...) {
          warnings += L"key " + name + L": string value " + value + L" could not be set, ignoring. Error: " +
                      currentErrorText() + L".\n";
        }
      }
      break;
    // The number is taken from the float cells at the index of the value; the string cell only
    // serves the warning.
    case vrd::Attributable::PT_FLOAT: try { builder.setFloat(name, (*numbers)[i + 1]);
      } catch (...) {
        warnings += L"key " + name + L": float value " + value + L" could not be set, ignoring. Error: " +
                    currentErrorText() + L".\n";
      }
      break;
    // Only the exact texts "false" and "0" give false; others, such as "False" or an empty cell,
    // give true.
    case vrd::Attributable::PT_BOOL: try { builder.setBool(name, value == L"false" || value == L"0" ? 0 : 1);
      } catch (...) {
        warnings += L"key " + name + L": bool value " + value + L" could not be set, ignoring. Error: " +
                    currentErrorText() + L".\n";
      }
      break;
    default: warnings += L"key " + name + L": type " + std::to_wstring(type) + L" unexpected, ignoring" + L".\n";
    }
  }
  // One material is pushed even when the table has no cells or every record was skipped.
  results.push_back(builder.createSharedAndReset(&warnings));
}

void SRLMatDecoder::resolveTexture(vrd::Cache* cache, vrdx::MaterialBuilder& builder, const std::wstring& fileKey,
                                   const std::wstring& value, const vrdx::ResolveMap* resolveMap,
                                   const std::wstring& attributeName,
                                   const std::shared_ptr<vrdx::Texture>& defaultTexture, std::wstring& warnings) {
  std::shared_ptr<vrdx::Texture> texture = defaultTexture;
  std::wstring textureKey;
  if (!value.empty()) {
    // A file from elsewhere must not reach other schemes or files outside
    // the package: only references relative to the file are followed.
    textureKey = common::resolveTextureReference(resolveMap, fileKey, util::toUTF8FromUTF16(value));
    // The value is not empty here, so an empty key can only mean a refused reference. decode turns
    // the throw into a warning, and the builder stays untouched.
    if (textureKey.empty())
      throw std::runtime_error("texture reference '" + util::toUTF8FromUTF16(value) +
                               "' does not stay relative to the material file");
    texture = vrdx::DataBackend::resolveTexture(cache, textureKey, resolveMap, &warnings);
  }
  // The builder stores textures as items of arrays, so the map name is first split into the
  // array's key and the index within it.
  const auto [arrayKey, item] = vrdx::Material::getShaderTextureArrayKeyAndIndexFromSRLMapName(attributeName);
  builder.setTextureArrayItem(arrayKey, item, texture, textureKey);
}

} // namespace materialfile
