//===- codecs/usd/USDPluginHelpers.cpp - Tables and stage helpers of the plug-in ===//
#include "codecs/usd/USDPluginHelpers.h"

#include "codecs/usd/usdio/PackagePaths.h"
#include "codecs/usd/usdio/ShadeQueries.h"
#include "util/StringConversion.h"

#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"

#include <boost/locale/encoding_utf.hpp>

#include <filesystem>
#include <utility>

namespace usd {

namespace {

using ErrorLog = vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>;
using WarningLog = vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>;

} // namespace

// Gives the encoder and decoder their shared text conversions, shader lookups, UV set tables and
// stage map. A warning line collects its arguments through the % operators and is delivered when
// the formatter is destroyed, so a temporary writes its line at the end of the statement. For UVs,
// a shader input leads to a set number, compactUVSetIndex turns that into a position, and the
// position picks a primvar name, so the tables must change together. Stages gather in the caller's
// StageMap through getStageForLayer until saveAllStages writes them and empties it.
WarningFormatter::WarningFormatter(std::wstring* target, const std::string& format)
    : mTarget(target), mFormat(util::toUTF16FromOSNarrow(format), std::locale::classic()) {}

WarningFormatter::~WarningFormatter() {
  try {
    // The text is completed before the target is touched, so a malformed warning adds neither a
    // newline nor half a message.
    const std::wstring message = mFormat.str();
    if (mTarget == nullptr) {
      // A decode called without a warnings text still leaves the warning somewhere a user can see it.
      WarningLog("%1%") % message;
      return;
    }
    if (!mTarget->empty())
      mTarget->push_back(L'\n');
    mTarget->append(message);
  } catch (const std::exception& e) {
    // Logging can throw as well, and an exception that escapes a destructor ends the process.
    try {
      // Too few arguments for the text: a fault of the caller, reported rather than thrown from a destructor.
      ErrorLog("USD: malformed warning text: %1%") % e.what();
    } catch (...) {
    }
  }
}

WarningFormatter& WarningFormatter::operator%(const std::string& value) {
  // An argument too many throws here, into the caller, whereas a missing one shows only in the
  // destructor.
  mFormat % util::toUTF16FromOSNarrow(value);
  return *this;
}

WarningFormatter& WarningFormatter::operator%(const char* value) {
  return *this % std::string(value == nullptr ? "(null)" : value);
}

WarningFormatter& WarningFormatter::operator%(const std::wstring& value) {
  mFormat % value;
  return *this;
}

// Peels off the outermost package on each pass: "a.usdz[b.usdz[c.png]]" first yields "a.usdz",
// then "a.usdz/b.usdz", and the innermost path completes "a.usdz/b.usdz/c.png".
std::wstring flattenPackageRelativePath(const std::wstring& path) {
  std::string current = toNarrow(path);
  if (!usdio::isPackageRelativePath(current))
    return path;
  std::string result;
  for (;;) {
    auto [package, packaged] = usdio::splitPackageRelativePathOuter(current);
    // A path that cannot be split gives an empty key, dropping whatever was joined so far.
    if (package.empty() && packaged.empty())
      return std::wstring();
    if (!result.empty())
      result += '/';
    result += package;
    if (!usdio::isPackageRelativePath(packaged)) {
      result += '/';
      result += packaged;
      return toWide(result);
    }
    current = std::move(packaged);
  }
}

usdio::Attribute getTextureFileInput(const usdio::StagePrim& shader) {
  if (!shader.isValid() || usdio::getShaderId(shader) != "UsdUVTexture")
    return usdio::Attribute();
  return usdio::getInput(shader, "file");
}

usdio::StagePrim getConnectedShader(const usdio::Attribute& input) {
  if (!input.isValid() || !usdio::isInput(input) || !usdio::hasConnectedSource(input))
    return usdio::StagePrim();
  usdio::ConnectedSource source;
  if (!usdio::getConnectedSource(input, source) || !source.source.isA("Shader"))
    return usdio::StagePrim();
  return source.source;
}

const std::map<std::wstring, uint32_t>& textureUVSets() {
  static const std::map<std::wstring, uint32_t> sets = {
      {L"diffuseMap", 0},   {L"bumpMap", 1},      {L"specularMap", 3},  {L"opacityMap", 4},   {L"normalMap", 5},
      {L"emissiveMap", 6},  {L"occlusionMap", 7}, {L"roughnessMap", 8}, {L"metallicMap", 9}};
  return sets;
}

const std::array<std::string, 7>& defaultUVPrimvarNames() {
  static const std::array<std::string, 7> names = {"uv0", "uv4", "uv5", "uv6", "uv7", "uv8", "uv9"};
  return names;
}

uint32_t uvSetForShaderInput(const std::string& input) {
  static const std::pair<const char*, uint32_t> sets[] = {{"diffuseColor", 0}, {"opacity", 4},   {"normal", 5},
                                                          {"emissiveColor", 6}, {"occlusion", 7}, {"roughness", 8},
                                                          {"metallic", 9}};
  for (const auto& [name, set] : sets)
    if (input == name)
      return set;
  // An unknown input gets the same answer as diffuseColor, so callers cannot tell the two apart.
  return 0;
}

// Set 4 gives 1 and set 9 gives 6, the last of the seven names. Sets 1 and 3, which textureUVSets
// gives to bumpMap and specularMap, fall to 0 and so share "uv0". The range test comes first
// because the unsigned subtraction would wrap for sets below 3.
size_t compactUVSetIndex(uint32_t uvSet) { return uvSet >= 4 && uvSet <= 9 ? uvSet - 3 : 0; }

// Spellings with the same elements, such as "/a//b" and "/a/b", compare equal and so share one
// stage in a StageMap.
bool PathOrder::operator()(const std::wstring& a, const std::wstring& b) const {
  // A run opens a handful of stages: converting on each comparison keeps the order exactly the library's.
  return std::filesystem::path(toNarrow(a)).compare(std::filesystem::path(toNarrow(b))) < 0;
}

std::shared_ptr<usdio::Stage> getStageForLayer(StageMap& stages, const std::wstring& layerPath, bool create) {
  auto found = stages.find(layerPath);
  if (found == stages.end()) {
    if (!create)
      return nullptr;
    const std::string narrow = toNarrow(layerPath);
    std::shared_ptr<usdio::Stage> stage = usdio::Stage::createNew(narrow);
    if (!stage) {
      ErrorLog("Failed to create USD stage with path '%1%'") % narrow;
      throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
    }
    // Entered only once creation has succeeded, so this function never leaves a null stage for
    // saveAllStages to call.
    found = stages.emplace(layerPath, std::move(stage)).first;
  }
  found->second->setMetersPerUnit(1.0);
  found->second->setUpAxis("Y");
  return found->second;
}

void saveAllStages(StageMap& stages) {
  for (const auto& entry : stages)
    entry.second->save();
  // A later getStageForLayer for the same path finds nothing and creates the stage anew.
  stages.clear();
}

std::string toNarrow(const std::wstring& text) {
  // The conversion treats wchar_t as UTF-16 or UTF-32 by its size. Dropping bad code points
  // instead of throwing means that two different malformed texts can become equal.
  return boost::locale::conv::utf_to_utf<char>(text, boost::locale::conv::skip);
}

std::wstring toWide(const std::string& text) {
  return boost::locale::conv::utf_to_utf<wchar_t>(text, boost::locale::conv::skip);
}

void ensureName(std::vector<std::wstring>& names) {
  // Only the list's length counts: a list holding one empty name stays as it is.
  if (names.empty())
    names.emplace_back(L"unknown");
}

} // namespace usd
