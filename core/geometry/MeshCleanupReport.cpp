//===- core/geometry/MeshCleanupReport.cpp - Clean-up pass with its report ===//
#include "MeshCleanupReport.h"

#include "DecimalText.h"

#include "util/Mesh.h"
#include "util/StringConversion.h"
#include "vrdx/LogFormatter.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr double kZeroEdgeLength = 0.0008;
constexpr double kZeroAngleDegrees = 0.002;
constexpr double kZeroNormalLength = 1e-25;

struct CleanupCounts {
  bool inconsistent = false;
  uint64_t illegal = 0;
  uint64_t outside = 0;
  uint64_t wrongOrder = 0;
  uint64_t edges = 0;
  uint64_t angles = 0;
  uint64_t zeroNormals = 0;
  uint64_t unusedVertices = 0;
  uint64_t unusedNormals = 0;
  uint64_t unusedUVs = 0;
};

void repairEdgesAndAngles(util::Mesh& mesh, CleanupCounts& counts) {
  counts.edges = mesh.removeZeroLengthEdges(kZeroEdgeLength);
  counts.angles = mesh.removeZeroAngles(kZeroAngleDegrees, nullptr);
  // Removing a corner can shorten an edge to nothing and a collapse can
  // leave a new needle corner: alternate until a round changes nothing.
  uint64_t lastAngles = counts.angles;
  while (lastAngles != 0) {
    const uint64_t e = mesh.removeZeroLengthEdges(kZeroEdgeLength);
    counts.edges += e;
    if (e == 0)
      break;
    lastAngles = mesh.removeZeroAngles(kZeroAngleDegrees, nullptr);
    counts.angles += lastAngles;
  }
}

// Steps 1 to 3 move, split, drop and insert corners. With corner numbers in
// the normal-index lists the one step that reads normals by those indices
// (re-deriving the normal of a corner the zero-angle repair inserts) finds a
// stand-in list of equal unit normals, so it reads in bounds and never
// re-points a corner; the real normals wait outside.
void repairFaces(util::Mesh& mesh, bool cleanupEdges, bool cornerNumbers, CleanupCounts& counts) {
  std::vector<util::Vector3<double>> realNormals;
  if (cornerNumbers) {
    realNormals.swap(mesh.mVertexNormals);
    if (cleanupEdges) {
      uint32_t corners = 0;
      for (const util::MeshFace& face : mesh.mFaces)
        for (uint32_t number : face.mNormalIndices)
          corners = std::max(corners, number + 1);
      mesh.mVertexNormals.assign(corners, util::Vector3<double>(0.0, 1.0, 0.0));
    }
  }
  counts.inconsistent = mesh.fixInconsistentFaces(false, false, nullptr, true);
  if (cleanupEdges)
    repairEdgesAndAngles(mesh, counts);
  mesh.fixHoles(counts.illegal, counts.outside, counts.wrongOrder, true, true);
  if (cornerNumbers)
    mesh.mVertexNormals.swap(realNormals);
}

void dropZeroLengthNormals(util::Mesh& mesh, bool cornerNumbers, CleanupCounts& counts) {
  counts.zeroNormals = mesh.countZeroLengthNormals(kZeroNormalLength);
  if (counts.zeroNormals == 0)
    return;
  if (cornerNumbers)
    mesh.mVertexNormals.clear(); // the normal-index lists hold no normals
  else
    mesh.removeNormals();
}

uint64_t removeUnusedNormals(util::Mesh& mesh, bool cornerNumbers) {
  if (!cornerNumbers)
    return mesh.removeUnusedNormals();
  // No face refers to a real normal: every one is unreferenced.
  const uint64_t count = mesh.mVertexNormals.size();
  mesh.mVertexNormals.clear();
  return count;
}

std::wstring repairText(const std::wstring& geometryName, const util::Mesh& mesh, const CleanupCounts& c) {
  std::wstring text = L"Geometry '" + geometryName;
  if (!mesh.mName.empty())
    text += L" (mesh: " + util::toUTF16FromUTF8(mesh.mName) + L")";
  text += L"' contained: ";
  if (c.inconsistent)
    text += L" some inconsistent faces (split, removed or cleaned); ";
  const std::pair<uint64_t, const wchar_t*> parts[] = {
      {c.illegal, L" illegal hole structure entries (removed); "},
      {c.outside, L" hole(s) outside its boundary (removed); "},
      {c.wrongOrder, L" hole(s) with wrong vertex order (inverted); "},
      {c.edges, L" 0-length edges (removed); "},
      {c.angles, L" 0-angles (removed); "},
      {c.zeroNormals, L" 0-length vertex normals (all vertex normals removed)."}};
  for (const auto& part : parts)
    if (part.first != 0)
      text += wideDecimalText(part.first) + part.second;
  return text;
}

void report(const char* format, const std::wstring& text, std::wstring* messages) {
  vrdx::LogFormatter(vrd::LOG_INFO, format) % text;
  if (messages != nullptr)
    messages->append(text).append(L"\n");
}

} // namespace

void cleanupMesh(const std::wstring& geometryName, util::Mesh& mesh, bool cleanupEdges, std::wstring* messages) {
  cleanupMesh(geometryName, mesh, cleanupEdges, messages, false);
}

void cleanupMesh(const std::wstring& geometryName, util::Mesh& mesh, bool cleanupEdges, std::wstring* messages,
                 bool cornerNumbers) {
  CleanupCounts c;
  repairFaces(mesh, cleanupEdges, cornerNumbers, c);
  dropZeroLengthNormals(mesh, cornerNumbers, c);
  c.unusedVertices = mesh.removeUnusedVertices(nullptr);
  c.unusedNormals = removeUnusedNormals(mesh, cornerNumbers);
  for (uint32_t k = 0; k < util::Mesh::kUVSetCount; ++k)
    c.unusedUVs += mesh.removeUnusedUVs(k);
  if (c.edges != 0 || c.angles != 0)
    mesh.updateFaceNormals();

  if (c.inconsistent || c.illegal != 0 || c.outside != 0 || c.wrongOrder != 0 || c.edges != 0 || c.angles != 0 ||
      c.zeroNormals != 0)
    report("mesh cleanup: %s", repairText(geometryName, mesh, c), messages);
  if (c.unusedVertices != 0 || c.unusedNormals != 0 || c.unusedUVs != 0)
    report("%s",
           L"Geometry '" + geometryName + L"' contained (" + wideDecimalText(c.unusedVertices) + L"/" +
               wideDecimalText(c.unusedNormals) + L"/" + wideDecimalText(c.unusedUVs) +
               L") unreferenced vertices/vertex normals/texture coordinates, they were removed.",
           messages);
}
