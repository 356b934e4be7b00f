//===- tests/codecs/fbx/ThirdPartyFbxFiles.h - assimp-testmodels' FBX files ===//
//
// The FBX files nobody here wrote, what is known about them, and the point
// matching the tests compare readings with.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_FBX_THIRDPARTYFBXFILES_H
#define VRD_TESTS_CODECS_FBX_THIRDPARTYFBXFILES_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fbxtest {

/// Every .fbx (any case) under assimp-testmodels' FBX folder, sorted; empty
/// when the package is missing.
inline std::vector<std::filesystem::path> thirdPartyFbxFiles() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path root = "/usr/share/assimp/models/FBX";
  if (!std::filesystem::exists(root))
    return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".fbx")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

/// The one file whose binary magic has blanks where the NULs belong: our
/// detection refuses it, and libassimp fails on it too ("FBX-Tokenize
/// (offset 0x23) block offset is out of range").
inline constexpr std::string_view DAMAGED_MAGIC_FILE = "transparentTest.fbx";

/// Files whose world positions legitimately differ from libassimp's, with
/// the reason; everything else of them is compared.
inline const std::map<std::string, std::string>& differingPositions() {
  static const std::map<std::string, std::string> files = {
      {"cubes_with_outofrange_float.fbx",
       "its first vertex has a 75-digit coordinate, which libassimp's number parser misreads; we read -0.49999997"},
      {"box.FBX", "libassimp drops Box001's Lcl Translation (0.000114, 0, 0); we apply it"},
  };
  return files;
}

using Point = std::array<double, 3>;

/// How many of ours find no unused point of theirs within the tolerance
/// (relative to the largest coordinate of theirs). A sorted pairwise walk
/// would pair wrongly where coordinates differ in the last digits.
inline size_t unmatchedPoints(const std::vector<Point>& ours, std::vector<Point> theirs, double tolerance) {
  double scale = 1e-30;
  for (const Point& p : theirs)
    for (double c : p)
      scale = std::max(scale, std::abs(c));
  const double eps = tolerance * scale;
  std::sort(theirs.begin(), theirs.end());
  std::vector<bool> used(theirs.size(), false);
  size_t missing = 0;
  for (const Point& p : ours) {
    bool found = false;
    for (auto it = std::lower_bound(theirs.begin(), theirs.end(), Point{p[0] - eps, -1e300, -1e300});
         it != theirs.end() && (*it)[0] <= p[0] + eps && !found; ++it) {
      const size_t k = static_cast<size_t>(it - theirs.begin());
      if (!used[k] && std::abs((*it)[1] - p[1]) <= eps && std::abs((*it)[2] - p[2]) <= eps)
        used[k] = found = true;
    }
    missing += found ? 0 : 1;
  }
  return missing;
}

} // namespace fbxtest

/// Skips (locally) or fails (CI) the test when assimp-testmodels is missing.
#define VRD_REQUIRE_THIRD_PARTY_FBX(files)                                                                             \
  if ((files).size() < 10) {                                                                                           \
    if (vrdtest::isCI())                                                                                               \
      FAIL() << "assimp-testmodels' FBX files are missing (Debian package assimp-testmodels)";                         \
    GTEST_SKIP() << "assimp-testmodels' FBX files are missing (Debian package assimp-testmodels)";                     \
  }

#endif
