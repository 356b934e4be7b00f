//===- core/assets/BuiltinGeometryName.cpp - Reading built-in geometry names //
#include "core/assets/BuiltinGeometryName.h"

#include "core/assets/BuiltinAssets.h"
#include "util/StringConversion.h"

#include <stdexcept>
#include <string_view>

namespace vrdx {

namespace {

// Turns the path of a built-in URI into a kind and up to two counts, without building anything.
// parseBuiltinGeometryName tries the fixed-name tables and the counted-name readers in turn, and
// the first one that claims the path ends the search. Counts are held against the upper limits as
// soon as they are read: one that is too large throws, while one that is too small leaves the kind
// at None.
struct FixedName {
  const wchar_t* name;
  BuiltinGeometryKind kind;
};

// Counted kinds other than the sphere: the count is the whole text after the
// prefix.
struct CountedPrefix {
  std::wstring_view prefix;
  BuiltinGeometryKind kind;
};

constexpr FixedName kLeadingFixedNames[] = {
    {L"cube", BuiltinGeometryKind::Cube},
    {L"cube:notex", BuiltinGeometryKind::CubeNoTex},
};

constexpr CountedPrefix kSolidPrefixes[] = {
    {L"cylinder_", BuiltinGeometryKind::Cylinder},
    {L"cone_", BuiltinGeometryKind::Cone},
};

constexpr FixedName kQuadNames[] = {
    {L"quad_xy", BuiltinGeometryKind::QuadXY},
    {L"quad_yz", BuiltinGeometryKind::QuadYZ},
    {L"quad_zx", BuiltinGeometryKind::QuadZX},
};

constexpr CountedPrefix kDiskPrefixes[] = {
    {L"disk_xy_", BuiltinGeometryKind::DiskXY},
    {L"disk_yz_", BuiltinGeometryKind::DiskYZ},
    {L"disk_zx_", BuiltinGeometryKind::DiskZX},
};

constexpr FixedName kTrailingFixedNames[] = {
    {L"unknownasset", BuiltinGeometryKind::UnknownAsset},
    {L"donut", BuiltinGeometryKind::Donut},
    {L"point", BuiltinGeometryKind::Point},
};

constexpr std::wstring_view kSpherePrefix = L"sphere_";
constexpr uint64_t kMinSides = 3;
constexpr uint64_t kMinBands = 2;

[[noreturn]] void throwCountOutOfRange(const std::wstring& path) {
  throw std::out_of_range("builtin geometry '" + util::toUTF8FromUTF16(path) + "': count out of range");
}

uint64_t parseCount(std::wstring_view text) {
  return util::parseUInt64(text, 10);
}

template <size_t N> BuiltinGeometryKind findFixed(const FixedName (&names)[N], const std::wstring& path) {
  for (const FixedName& entry : names)
    if (path == entry.name)
      return entry.kind;
  return BuiltinGeometryKind::None;
}

bool startsWith(const std::wstring& path, std::wstring_view prefix) {
  return path.size() >= prefix.size() && std::wstring_view(path).substr(0, prefix.size()) == prefix;
}

// A counted name: the kind when the count is valid, else None.
template <size_t N>
bool readCounted(const CountedPrefix (&prefixes)[N], const std::wstring& path, BuiltinGeometryName& out) {
  // For "cone_2" the prefix matches but 2 is below kMinSides, so out keeps its kind and the result
  // is still true: the name is claimed and the search ends. "cone_5000" throws instead.
  for (const CountedPrefix& entry : prefixes) {
    if (!startsWith(path, entry.prefix))
      continue;
    const uint64_t sides = parseCount(std::wstring_view(path).substr(entry.prefix.size()));
    if (sides > BuiltinAssets::kMaxCount)
      throwCountOutOfRange(path);
    if (sides >= kMinSides) {
      out.kind = entry.kind;
      out.first = sides;
    }
    return true;
  }
  return false;
}

// "sphere_A_B": A between the prefix and the last underscore, B after it. A
// name whose only underscore is the prefix's is no sphere.
bool readSphere(const std::wstring& path, BuiltinGeometryName& out) {
  if (!startsWith(path, kSpherePrefix))
    return false;
  const size_t last = path.rfind(L'_');
  // The prefix's own underscore is at index 6. In "sphere_16" that is also the last one, so the
  // name is turned down before a count is read. In "sphere_16_8" the last is at 9, which leaves
  // "16" and "8" as the count texts.
  if (last < kSpherePrefix.size())
    return false;
  const std::wstring_view text(path);
  const uint64_t segments = parseCount(text.substr(kSpherePrefix.size(), last - kSpherePrefix.size()));
  const uint64_t bands = parseCount(text.substr(last + 1));
  // Both at most 4096, so the product cannot wrap.
  if (segments > BuiltinAssets::kMaxCount || bands > BuiltinAssets::kMaxCount ||
      segments * bands > BuiltinAssets::kMaxSphereCells)
    throwCountOutOfRange(path);
  // 4096 segments with 256 bands exactly reach kMaxSphereCells and get here; 257 bands would have
  // thrown.
  if (segments >= kMinSides && bands >= kMinBands) {
    out.kind = BuiltinGeometryKind::Sphere;
    out.first = segments;
    out.second = bands;
  }
  return true;
}

} // namespace

BuiltinGeometryName parseBuiltinGeometryName(const std::wstring& path) {
  BuiltinGeometryName name;
  if ((name.kind = findFixed(kLeadingFixedNames, path)) != BuiltinGeometryKind::None)
    return name;
  // Both readers rely on name.kind being None at this point, as the failed lookup above left it,
  // because they don't write it when a count is too small.
  if (readSphere(path, name) || readCounted(kSolidPrefixes, path, name))
    return name;
  if ((name.kind = findFixed(kQuadNames, path)) != BuiltinGeometryKind::None)
    return name;
  if (readCounted(kDiskPrefixes, path, name))
    return name;
  name.kind = findFixed(kTrailingFixedNames, path);
  return name;
}

} // namespace vrdx
