//===- util/envelope/EnvelopeFixtures.h - Footprints and envelope checks --===//
#ifndef VRD_TESTS_UTIL_ENVELOPE_ENVELOPEFIXTURES_H
#define VRD_TESTS_UTIL_ENVELOPE_ENVELOPEFIXTURES_H

#include "util/FaceMeasures.h"
#include "util/envelope/Envelope.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vrdtest::envelope {

/// The five auto tags and one tag of the footprint face.
inline const util::Tag kFootprintTag{7};
inline util::EnvelopeTagLists autoTags() {
  util::EnvelopeTagLists tags;
  tags.mBottom = {{20}};
  tags.mSideBase = {{21}};
  tags.mSideSlope = {{22}};
  tags.mSideInner = {{23}};
  tags.mTop = {{24}};
  return tags;
}

/// A one-face mesh "Lot" in the plane y = \p y from a ring counter-clockwise
/// in (x, z'), z' = -z (so the face normal is +y), its face tagged 7.
inline util::Mesh makeFootprint(const std::vector<std::pair<double, double>>& ring, double y = 0.0) {
  std::vector<util::Vector3<double>> coords;
  util::MeshFace face;
  for (size_t i = 0; i < ring.size(); ++i) {
    coords.emplace_back(ring[i].first, y, -ring[i].second);
    face.mVertexIndices.push_back(static_cast<uint32_t>(i));
  }
  util::Mesh mesh("Lot", coords, std::vector<util::MeshFace>{face});
  mesh.updateFaceNormals();
  mesh.addTag(kFootprintTag, 1);
  return mesh;
}

/// A footprint "Lot": \p ring as face 0 (tagged 7 when \p tagged) and each
/// of \p holes (counter-clockwise too) as a hole face wound the other way.
inline util::Mesh makeFootprintWithHoles(const std::vector<std::pair<double, double>>& ring,
                                         const std::vector<std::vector<std::pair<double, double>>>& holes,
                                         bool tagged = true) {
  std::vector<util::Vector3<double>> coords;
  std::vector<util::MeshFace> faces(1);
  for (size_t i = 0; i < ring.size(); ++i) {
    coords.emplace_back(ring[i].first, 0.0, -ring[i].second);
    faces[0].mVertexIndices.push_back(static_cast<uint32_t>(i));
  }
  util::IndexList holeList{0};
  for (const auto& hole : holes) {
    util::MeshFace face;
    for (size_t i = hole.size(); i-- > 0;) {
      face.mVertexIndices.push_back(static_cast<uint32_t>(coords.size()));
      coords.emplace_back(hole[i].first, 0.0, -hole[i].second);
    }
    holeList.push_back(static_cast<uint32_t>(faces.size()));
    faces.push_back(face);
  }
  holeList.push_back(util::kNoIndex);
  util::Mesh mesh("Lot", coords, faces, holes.empty() ? util::IndexList{} : holeList);
  mesh.updateFaceNormals();
  if (tagged)
    mesh.mFaces[0].mTagSet = mesh.mTagSets.addTag(util::kNoTagSet, kFootprintTag);
  return mesh;
}

/// The ring of an axis-aligned rectangle from (x0, y0) to (x1, y1).
inline std::vector<std::pair<double, double>> box2d(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline std::vector<std::pair<double, double>> rectangle(double w, double d) {
  return {{0, 0}, {w, 0}, {w, d}, {0, d}};
}

/// The height groups the envelope operation builds from per-slot base
/// heights and angles.
inline std::vector<util::EnvelopeHeightGroup> buildHeightGroups(const std::vector<double>& baseHeights,
                                                                const std::vector<double>& angles) {
  std::vector<util::EnvelopeHeightGroup> groups(1);
  groups[0].mAngles.assign(angles.size(), 90.0);
  std::vector<std::pair<double, size_t>> sorted;
  for (size_t s = 0; s < baseHeights.size(); ++s)
    sorted.emplace_back(std::max(0.0, baseHeights[s]), s);
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [height, slot] : sorted) {
    if (height > groups.back().mHeight + 8e-4) {
      util::EnvelopeHeightGroup next = groups.back();
      next.mHeight = height;
      groups.push_back(next);
    }
    groups.back().mAngles[slot] = angles[slot];
  }
  return groups;
}

struct EnvelopeRun {
  std::unique_ptr<util::Mesh> mResult;
  std::wstring mWarnings;
};

/// The envelope of face 0 with one slot per edge.
inline EnvelopeRun runEnvelope(const util::Mesh& footprint, double maxHeight, const std::vector<double>& baseHeights,
                               const std::vector<double>& angles,
                               const util::Vector3<double>& direction = util::Vector3<double>(0, 1, 0)) {
  EnvelopeRun run;
  std::vector<uint32_t> slots;
  for (uint32_t i = 0; i < baseHeights.size(); ++i)
    slots.push_back(i);
  const util::FaceHoleMap holes(footprint.mHoles);
  run.mResult = util::createEnvelope(footprint, 0, holes, maxHeight, buildHeightGroups(baseHeights, angles),
                                     baseHeights, angles, slots, direction, autoTags(), &run.mWarnings);
  return run;
}

/// Every directed edge is met once and its reverse once.
inline bool isClosedAndConsistent(const util::Mesh& mesh) {
  std::map<std::pair<uint32_t, uint32_t>, int> directed;
  for (const util::MeshFace& face : mesh.mFaces) {
    const size_t n = face.getCornerCount();
    if (n < 3)
      return false;
    for (size_t c = 0; c < n; ++c)
      ++directed[{face.mVertexIndices[c], face.mVertexIndices[(c + 1) % n]}];
  }
  if (directed.empty())
    return false;
  for (const auto& [edge, count] : directed) {
    const auto reverse = directed.find({edge.second, edge.first});
    if (count != 1 || reverse == directed.end() || reverse->second != 1)
      return false;
  }
  return true;
}

/// The signed volume by the divergence theorem over corner-0 fans.
inline double signedVolume(const util::Mesh& mesh) {
  double volume = 0.0;
  for (const util::MeshFace& face : mesh.mFaces) {
    const auto& p0 = mesh.mVertexCoords[face.mVertexIndices[0]];
    for (size_t c = 1; c + 1 < face.getCornerCount(); ++c) {
      const auto& p1 = mesh.mVertexCoords[face.mVertexIndices[c]];
      const auto& p2 = mesh.mVertexCoords[face.mVertexIndices[c + 1]];
      volume += p0.dot(p1.cross(p2)) / 6.0;
    }
  }
  return volume;
}

/// Which of the five auto tags face \p f carries (-1: none, -2: several),
/// and whether it carries the footprint's tag.
inline int autoTagOf(const util::Mesh& mesh, const util::MeshFace& face, bool& hasFootprintTag) {
  hasFootprintTag = false;
  if (face.mTagSet == util::kNoIndex || face.mTagSet >= mesh.mTagSets.size())
    return -1;
  int found = -1;
  for (const util::Tag& tag : mesh.mTagSets[face.mTagSet]) {
    if (tag == kFootprintTag)
      hasFootprintTag = true;
    else if (tag.size() == 1 && tag[0] >= 20 && tag[0] <= 24)
      found = found == -1 ? static_cast<int>(tag[0]) : -2;
  }
  return found;
}

/// Counts the faces per auto tag; fails the caller's check through \p ok
/// when a face has none, several or lacks the footprint tag.
inline std::map<int, int> countAutoTags(const util::Mesh& mesh, bool& ok) {
  std::map<int, int> counts;
  ok = true;
  for (const util::MeshFace& face : mesh.mFaces) {
    bool footprintTag = false;
    const int tag = autoTagOf(mesh, face, footprintTag);
    ok = ok && footprintTag && tag >= 20;
    ++counts[tag];
  }
  return counts;
}

} // namespace vrdtest::envelope

#endif // VRD_TESTS_UTIL_ENVELOPE_ENVELOPEFIXTURES_H
