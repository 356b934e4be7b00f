//===- codecs/obj/MTLDecoder.cpp - Wavefront MTL libraries as materials ---===//
#include "codecs/obj/MTLDecoder.h"

#include "codecs/obj/MaterialName.h"
#include "codecs/obj/OBJTextReader.h"

#include "codecs/common/EncoderUtils.h"

#include "util/StringConversion.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/Texture.h"

#include <memory>
#include <stdexcept>

namespace obj {

namespace {

constexpr const char* MTL_DECODER_NAME = "MTL Decoder";

enum class MTLStatement { NONE, NEW, DIFFUSE, AMBIENT, SPECULAR, SHININESS, OPACITY, TEXTURE, BUMP };

struct MTLKeyword {
  std::string_view keyword;
  MTLStatement statement;
  const wchar_t* key; // the material key it sets
};

constexpr MTLKeyword MTL_KEYWORDS[] = {
    {"newmtl", MTLStatement::NEW, nullptr},
    {"Kd", MTLStatement::DIFFUSE, L"diffuseColor"},
    {"Ka", MTLStatement::AMBIENT, L"ambientColor"},
    {"Ks", MTLStatement::SPECULAR, L"specularColor"},
    {"Ns", MTLStatement::SHININESS, L"shininess"},
    {"Tr", MTLStatement::OPACITY, L"opacity"},
    {"d", MTLStatement::OPACITY, L"opacity"},
    {"map_Kd", MTLStatement::TEXTURE, L"diffuseMap"},
    {"map_Ks", MTLStatement::TEXTURE, L"specularMap"},
    {"bump", MTLStatement::BUMP, L"bumpMap"},
    {"map_d", MTLStatement::TEXTURE, L"opacityMap"},
};

const MTLKeyword* findKeyword(std::string_view token) {
  for (const MTLKeyword& keyword : MTL_KEYWORDS)
    if (keyword.keyword == token)
      return &keyword;
  return nullptr;
}

// The argument of a texture statement without surrounding blanks and line
// breaks; shorter than two characters is no file name.
std::string_view trimmedArgument(std::string_view line) {
  const size_t first = line.find_first_not_of("\n\r\t ");
  const size_t last = line.find_last_not_of("\n\r\t ");
  if (first == std::string_view::npos || last <= first)
    throw std::runtime_error("parsing error: expected filename");
  return line.substr(first, last - first + 1);
}

// The text after \p option (which the argument starts with) and one
// separator; empty when nothing follows.
std::string_view afterOption(std::string_view argument, size_t optionLength) {
  return argument.size() > optionLength + 1 ? argument.substr(optionLength + 1) : std::string_view();
}

// The field up to the next blank, and the rest after that blank; throws
// \p missing when there is no blank.
std::string_view takeField(std::string_view& rest, const char* missing) {
  const size_t blank = rest.find(' ');
  if (blank == std::string_view::npos)
    throw std::runtime_error(missing);
  const std::string_view field = rest.substr(0, blank);
  rest.remove_prefix(blank + 1);
  return field;
}

// The file name of a texture statement: "-s <u> <v>" before it is read and
// not applied; any other option text is part of the name.
std::string textureFileName(std::string_view line) {
  std::string_view argument = trimmedArgument(line);
  if (argument.substr(0, 2) == "-s") {
    argument = afterOption(argument, 2);
    parseNumber(takeField(argument, "MTL parsing error: expected texture scaling factor u"), MTL_DECODER_NAME);
    parseNumber(takeField(argument, "MTL parsing error: expected texture scaling factor v"), MTL_DECODER_NAME);
  }
  return std::string(argument);
}

// The file name of a bump statement: "-bm <factor>" before it is read and
// not applied.
std::string bumpFileName(std::string_view line) {
  std::string_view argument = trimmedArgument(line);
  if (argument.substr(0, 3) == "-bm") {
    argument = afterOption(argument, 3);
    parseNumber(takeField(argument, "MTL parsing error: expected bump scaling factor"), MTL_DECODER_NAME);
  }
  return std::string(argument);
}

class MTLParse {
public:
  MTLParse(vrd::Cache* cache, const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings)
      : mCache(cache), mKey(key), mResolveMap(resolveMap), mWarnings(warnings) {}

  void read(OBJTextReader& reader) {
    while (reader.good()) {
      const std::string_view token = reader.readToken();
      if (token.empty() || token.front() == '#' || token.front() == '$') {
        reader.skipLine();
        continue;
      }
      const MTLKeyword* keyword = findKeyword(token);
      if (keyword == nullptr) {
        reader.skipCharacter();
        continue;
      }
      if (keyword->statement == MTLStatement::NEW) {
        mBuilders.push_back(std::make_unique<vrdx::MaterialBuilder>());
        mBuilders.back()->setString(L"name", materialNameFromBytes(reader.readToken()));
        continue;
      }
      if (mBuilders.empty()) {
        // Nothing to apply the statement to: its line is skipped.
        mWarnings +=
            L"MTL Decoder: ignoring '" + util::toUTF16FromOSNarrow(token) + L"' before the first newmtl statement.\n";
        reader.readLogicalLine();
        continue;
      }
      apply(*keyword, reader);
    }
  }

  void finish(std::vector<std::shared_ptr<vrdx::Content>>& results) {
    whitenUnderTexture(L"diffuseMap", L"diffuseColor");
    whitenUnderTexture(L"specularMap", L"specularColor");
    for (const auto& builder : mBuilders)
      results.push_back(builder->createShared(&mWarnings));
  }

private:
  void apply(const MTLKeyword& keyword, OBJTextReader& reader) {
    vrdx::MaterialBuilder& builder = *mBuilders.back();
    switch (keyword.statement) {
    case MTLStatement::DIFFUSE:
    case MTLStatement::AMBIENT:
    case MTLStatement::SPECULAR: {
      double color[3];
      parseNumbers(reader.readLogicalLine(), color, 3, MTL_DECODER_NAME);
      builder.setFloatArray(keyword.key, std::vector<double>(color, color + 3));
      break;
    }
    case MTLStatement::SHININESS:
    case MTLStatement::OPACITY:
      builder.setFloat(keyword.key, parseNumber(reader.readLogicalLine(), MTL_DECODER_NAME));
      break;
    case MTLStatement::TEXTURE: setTexture(builder, keyword.key, textureFileName(reader.readPhysicalLine())); break;
    case MTLStatement::BUMP: setTexture(builder, keyword.key, bumpFileName(reader.readPhysicalLine())); break;
    case MTLStatement::NEW:
    case MTLStatement::NONE: break;
    }
  }

  void setTexture(vrdx::MaterialBuilder& builder, const wchar_t* shaderKey, const std::string& fileName) {
    // References that leave the library's package (a scheme, an absolute
    // path, climbing above its root) are not followed.
    const std::wstring anchored = common::resolveTextureReference(mResolveMap, mKey, fileName);
    if (anchored.empty()) {
      mWarnings += L"Could not resolve texture '" + util::toUTF16FromOSNarrow(fileName) +
                   L"' - error 'the reference leaves the package'.\n";
      return;
    }
    try {
      const std::shared_ptr<vrdx::Texture> texture =
          vrdx::DataBackend::resolveTexture(mCache, anchored, mResolveMap, &mWarnings);
      builder.setTextureArrayItem(shaderKey, 0, texture, anchored);
    } catch (const std::exception& error) {
      mWarnings += L"Could not resolve texture '" + anchored + L"' - error '" +
                   util::toUTF16FromOSNarrow(error.what()) + L"'.\n";
    } catch (...) {
      mWarnings += L"Could not resolve texture '" + anchored + L"' - unspecified error.\n";
    }
  }

  // A black colour would darken the texture it is multiplied with to black.
  void whitenUnderTexture(const wchar_t* textureKey, const wchar_t* colorKey) {
    for (const auto& builder : mBuilders) {
      const std::shared_ptr<vrdx::Material> material = builder->createShared();
      bool textured = false;
      for (const auto& texture : material->getTextureArray(textureKey))
        textured = textured || (texture && texture->isValid());
      bool black = true;
      for (double component : material->getFloatArray(colorKey))
        black = black && component < 0.001;
      if (textured && black)
        builder->setFloatArray(colorKey, {1.0, 1.0, 1.0});
    }
  }

  vrd::Cache* mCache;
  const std::wstring& mKey;
  const vrdx::ResolveMap* mResolveMap;
  std::wstring& mWarnings;
  std::vector<std::unique_ptr<vrdx::MaterialBuilder>> mBuilders;
};

} // namespace

MTLDecoder::~MTLDecoder() = default;

void MTLDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
                        const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) {
  MTLParse parse(cache, key, resolveMap, warnings);
  OBJTextReader reader(stream);
  parse.read(reader);
  parse.finish(results);
}

} // namespace obj
