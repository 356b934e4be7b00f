//===- codecs/common/EncoderUtils.cpp - Small helpers the encoders share --===//
#include "codecs/common/EncoderUtils.h"

#include "util/StringConversion.h"
#include "vrd/Annotation.h"
#include "vrd/Callbacks.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Version.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/Geometry.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Reports.h"
#include "vrdx/ResolveMap.h"

#include <string_view>

namespace common {

namespace {

// Gathers the encoders' helpers for file names, annotations, reports, texture references and
// placement offsets. Both texture resolvers end in anchorContained, which consults the resolve map
// only after isContainedReference has walked the reference against the folder depth of the asset's
// key. The functions keep no changing state between calls; what a file name must be unique against
// lives in the namespace the caller passes.
constexpr uint32_t FILE_NAME_ENTITY = 5;
constexpr int GRANULARITY_MEMORY_BUDGET = 0;
constexpr int GRANULARITY_START_SHAPE = 1;

const wchar_t* orEmpty(const wchar_t* text) {
  return text != nullptr ? text : L"";
}

bool isSeparator(wchar_t c) {
  return c == L'/' || c == L'\\';
}

// How many folders deep the asset lives below the root of its key space (the
// entry path inside a composite URI, or the path of a URI).
size_t folderDepth(std::wstring_view key) {
  // The last '!' counts, so a nested composite URI is measured in its innermost entry. "/x/y.obj"
  // after the '!' gives depth 1: the empty first segment is skipped and the file's own name is not
  // a folder.
  const size_t bang = key.rfind(L'!');
  if (bang != std::wstring_view::npos)
    key.remove_prefix(bang + 1);
  else if (hasScheme(key)) {
    key.remove_prefix(key.find(L':') + 1);
    // Drops the authority, which is no folder: "//host/a/b.obj" after the scheme becomes
    // "/a/b.obj", depth 1. With nothing behind the host the key ends up empty, depth 0.
    if (key.size() >= 2 && isSeparator(key[0]) && isSeparator(key[1])) {
      key.remove_prefix(2);
      const size_t end = key.find_first_of(L"/\\");
      key.remove_prefix(end == std::wstring_view::npos ? key.size() : end);
    }
  }
  size_t depth = 0;
  size_t start = 0;
  for (size_t i = 0; i <= key.size(); ++i) {
    if (i < key.size() && !isSeparator(key[i]))
      continue;
    const std::wstring_view segment = key.substr(start, i - start);
    start = i + 1;
    if (i == key.size())
      break; // the asset's own name
    if (segment.empty() || segment == L".")
      continue;
    // A ".." at the root stays at 0, so "a/../../b/c.obj" counts 1, 0, 0, 1.
    if (segment == L"..")
      depth = depth > 0 ? depth - 1 : 0;
    else
      ++depth;
  }
  return depth;
}

// A reference read from an asset file may only name files inside the asset's
// own key space.
bool isContainedReference(std::wstring_view reference, const std::wstring& assetKey) {
  // Rooted and schemed references ignore the asset's folder, so depth could not bound them. "C:\x"
  // falls under the scheme test, since one letter before the colon is enough.
  if (reference.empty() || isSeparator(reference[0]) || hasScheme(reference))
    return false;
  // For an asset at depth 1, "../t.png" goes 1, 0, 1 and passes, while "../../t.png" meets its
  // second ".." at 0 and fails. Testing at each step also refuses a path that leaves the root and
  // comes back in.
  size_t depth = folderDepth(assetKey);
  size_t start = 0;
  for (size_t i = 0; i <= reference.size(); ++i) {
    if (i < reference.size() && !isSeparator(reference[i]))
      continue;
    const std::wstring_view segment = reference.substr(start, i - start);
    start = i + 1;
    if (segment == L"..") {
      if (depth == 0)
        return false;
      --depth;
    } else if (!segment.empty() && segment != L".") {
      ++depth;
    }
  }
  return true;
}

// An empty string tells the caller that the reference was refused; the resolve map is not asked in
// that case.
std::wstring anchorContained(const vrd::ResolveMap* resolveMap, const std::wstring& assetKey,
                             const std::wstring& reference) {
  if (!isContainedReference(reference, assetKey))
    return std::wstring();
  return vrdx::ResolveMap::anchorRelativeKey(resolveMap, assetKey, reference);
}

} // namespace

// A character outside the scheme set ends the search, so "maps/a:b.png" has no scheme: the slash
// comes before the colon. Text without a colon has none either.
bool hasScheme(std::wstring_view text) {
  const auto isAsciiLetter = [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); };
  if (text.empty() || !isAsciiLetter(text[0]))
    return false;
  for (size_t i = 1; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L':')
      return true;
    if (!(isAsciiLetter(c) || (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.'))
      return false;
  }
  return false;
}

std::wstring getApplicationString(const std::wstring& application) {
  const vrd::Version* version = vrd::getVersion();
  return application + L" (based on " + orEmpty(version->productFullNameW) + L", build date: " +
         orEmpty(version->buildTimestampW) + L")";
}

std::wstring createFileName(const std::wstring& baseName, const wchar_t* extension, int fileGranularity,
                            int memoryBudget, uint32_t fileIndex, const wchar_t* initialShapeName,
                            const vrdx::NamePreparator& namePreparator,
                            const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace) {
  std::wstring name = baseName;
  // Granularity 0 numbers files only under a positive memory budget: "city" with index 2 and
  // ".obj" becomes "city_2.obj". Granularity 1 appends the shape's name even when it is empty,
  // leaving "city_.obj"; other values add nothing.
  if (fileGranularity == GRANULARITY_MEMORY_BUDGET) {
    if (memoryBudget > 0)
      name += L"_" + std::to_wstring(fileIndex);
  } else if (fileGranularity == GRANULARITY_START_SHAPE) {
    name += L"_";
    name += orEmpty(initialShapeName);
  }
  if (extension != nullptr)
    name += extension;
  // Comes last so that the suffix and the extension are legalized and made unique along with the
  // base name.
  return namePreparator.legalizedAndUniquified(name, FILE_NAME_ENTITY, nameSpace);
}

const vrd::Annotation* findAnnotation(const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo>& encoderInfo,
                                      const std::wstring& key, const std::wstring& name) {
  if (!encoderInfo)
    return nullptr;
  const size_t count = encoderInfo->getNumAnnotations(key.c_str());
  for (size_t i = 0; i < count; ++i) {
    const vrd::Annotation* annotation = encoderInfo->getAnnotation(key.c_str(), i);
    // The comparison is exact, and the first match wins when a name occurs twice.
    if (annotation != nullptr && annotation->getName() != nullptr && name == annotation->getName())
      return annotation;
  }
  return nullptr;
}

void sendReports(vrd::Callbacks& callbacks, const std::shared_ptr<vrdx::Reports>& reports, size_t initialShapeIndex,
                 int32_t shapeId) {
  if (!reports)
    return;
  // A null text is sent as an empty string. The callbacks' results are dropped below, so one
  // failing report does not hold back the rest.
  auto keyOf = [](const vrdx::ReportText& text) { return text ? text->c_str() : L""; };
  for (const auto& [key, value] : reports->mBools)
    (void)callbacks.srlReportBool(initialShapeIndex, shapeId, keyOf(key), value);
  for (const auto& [key, value] : reports->mFloats)
    (void)callbacks.srlReportFloat(initialShapeIndex, shapeId, keyOf(key), value);
  for (const auto& [key, value] : reports->mStrings)
    (void)callbacks.srlReportString(initialShapeIndex, shapeId, keyOf(key), keyOf(value));
}

std::wstring resolveTextureReference(const vrd::ResolveMap* resolveMap, const std::wstring& assetKey,
                                     const std::string& reference) {
  return anchorContained(resolveMap, assetKey, util::toUTF16FromOSNarrow(reference));
}

std::wstring resolveTextureFileName(const vrd::ResolveMap* resolveMap, const std::wstring& assetKey,
                                    const std::string& reference) {
  // Cutting at the last separator of either kind lets a rooted path, which resolveTextureReference
  // refuses, resolve beside the asset: "C:\maps\wall.png" becomes "wall.png". A reference ending
  // in a separator leaves no name and yields an empty string.
  const size_t separator = reference.find_last_of("/\\");
  const std::string fileName = separator == std::string::npos ? reference : reference.substr(separator + 1);
  if (fileName.empty() || fileName == "." || fileName == "..")
    return std::wstring();
  return anchorContained(resolveMap, assetKey, util::toUTF16FromOSNarrow(fileName));
}

void logOpenFailure(const std::wstring& encoderId, const std::wstring& name) {
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to open file/block '%s'.") % encoderId %
      name;
}

std::array<double, 3> computeOffset(const vrdx::GenerateContext* context, size_t initialShapeIndex, int mode,
                                    const std::shared_ptr<vrdx::EncodePreparator>& encodePreparator) {
  // at() makes a point with fewer than three coordinates throw std::out_of_range instead of being
  // read past its end.
  auto point = [](const std::vector<double>& p) { return std::array<double, 3>{p.at(0), p.at(1), p.at(2)}; };
  // Modes 1 and 2 measure the prepared geometry, 3 and 4 the initial shape's own; the odd mode of
  // each pair takes the centre, the even one the bottom centre. A missing source breaks out to the
  // zero offset, as does any other mode.
  switch (mode) {
  case 1:
  case 2: {
    if (!encodePreparator)
      break;
    vrdx::BoundingBox box;
    encodePreparator->getBoundingBox(box);
    return point(mode == 1 ? box.getCenter() : box.getCenterBottom());
  }
  case 3:
  case 4: {
    if (context == nullptr)
      break;
    const vrdx::InitialShape* initialShape = context->getInitialShape(initialShapeIndex);
    // Holding the shared pointer keeps the geometry alive while box refers into it.
    const std::shared_ptr<vrdx::Geometry> geometry = initialShape ? initialShape->getGeometry() : nullptr;
    if (!geometry)
      break;
    const vrdx::BoundingBox& box = geometry->getBoundingBox();
    return point(mode == 3 ? box.getCenter() : box.getCenterBottom());
  }
  default: break;
  }
  return {0.0, 0.0, 0.0};
}

const std::shared_ptr<vrdx::Reports>& NotReportingStrategy::getReports() const {
  // Never written, so every thread may read it.
  static const std::shared_ptr<vrdx::Reports> none;
  return none;
}

// The index plays no part; every one gets the same null pointer.
const std::shared_ptr<vrdx::Reports>& NotReportingStrategy::getReports(uint32_t) const {
  return getReports();
}

namespace options {
namespace layerUID {

// The static is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::wstring& attributeKey() {
  static const std::wstring key = std::wstring(L"/enc/") + L"layerUID";
  return key;
}

const std::wstring& defaultValue() {
  static const std::wstring value;
  return value;
}

} // namespace layerUID
} // namespace options

} // namespace common
