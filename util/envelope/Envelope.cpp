//===- util/envelope/Envelope.cpp - The envelope of one footprint face ----===//
#include "util/envelope/Envelope.h"

#include "util/GeometryUtils.h"
#include "util/StringConversion.h"
#include "util/envelope/EnvelopeTolerances.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace util {

namespace {

using envelope::kWeld;

/// How far beyond the footprint's height range the hole prisms reach.
constexpr double kHolePrismReachFactor = 1.5;

constexpr wchar_t kSweepDidNotEnd[] = L"Envelope: the level sweep did not end after 10000 levels.\n";

bool isVertical(double angle) {
  return std::fabs(angle - 90.0) <= envelope::kVerticalAngle;
}

/// Runs the level sweep; false when it must give up (trimming lost faces at
/// level 0, or the sweep does not end).
bool sweepLevels(EnvelopeLevels& levels, double maxHeight, const std::vector<EnvelopeHeightGroup>& groups,
                 const std::vector<uint32_t>& slotPerEdge, const Vector3<double>& direction, std::wstring* warnings) {
  const size_t edgeCount = slotPerEdge.size();
  std::vector<double> angles(edgeCount, 90.0);
  size_t entries = 1;
  // advanceEnvelopePiece may add level k + 1 while level k is walked, so the size is read anew
  // each round and entries are reached by index: a reference into levels could dangle once the
  // outer vector grows. The sweep ends when no further level was added.
  for (size_t k = 0; k < levels.size(); ++k) {
    if (k >= envelope::kMaxLevels || entries > envelope::kMaxEntries) {
      if (warnings)
        *warnings += kSweepDidNotEnd;
      return false;
    }
    for (size_t i = 0; i < levels[k].size(); ++i) {
      if (levels[k][i].mIsTop)
        continue;
      // The index is capped at the last group: with 3 groups an index of 3 reads group 2. This
      // needs a non-empty list, which createEnvelope checks; size() - 1 would wrap around at 0.
      const size_t group = std::min(levels[k][i].mHeightGroup, groups.size() - 1);
      for (size_t edge = 0; edge < edgeCount; ++edge) {
        const uint32_t slot = slotPerEdge[edge];
        angles[edge] = slot < groups[group].mAngles.size() ? groups[group].mAngles[slot] : 90.0;
      }
      const size_t before = levels.size() > k + 1 ? levels[k + 1].size() : 0;
      const int lost = advanceEnvelopePiece(levels, k, i, maxHeight, angles, groups, direction, warnings);
      // Lost side faces end the sweep at the footprint itself; on higher levels it goes on with
      // the remaining pieces.
      if (lost == 1 && k == 0)
        return false;
      // Just the growth counts, since several pieces of level k feed the same next level: 2
      // entries before and 5 after add 3.
      entries += (levels.size() > k + 1 ? levels[k + 1].size() : 0) - before;
    }
  }
  return true;
}

void addTagListToFaces(Mesh& mesh, const EnvelopeTagList& tags) {
  for (const Tag& tag : tags)
    mesh.addTag(tag, 1);
}

/// The hole prisms cut out of \p result, then the inner walls added hole
/// by hole. A failure keeps what was completed: the cuts made so far, or the
/// result of the last wall call.
void punchHoles(std::unique_ptr<Mesh>& result, const Mesh& mesh, uint32_t face, const IndexList& faceHoles,
                const Matrix<double>& toLocal, const std::vector<double>& footprintHeights, double maxHeight,
                const std::vector<double>& baseHeights, const Vector3<double>& direction, const EnvelopeTagLists& tags,
                std::wstring* warnings) {
  try {
    double lo = *std::min_element(footprintHeights.begin(), footprintHeights.end());
    double hi = *std::max_element(footprintHeights.begin(), footprintHeights.end());
    for (const uint32_t h : faceHoles)
      for (const uint32_t v : mesh.mFaces[h].mVertexIndices) {
        Vector3<double> local;
        // toLocal contains the shift to the lowest footprint corner, so a hole corner's y has the
        // same zero as footprintHeights; it is negative where the hole lies lower.
        toLocal.transformPoint(local, mesh.mVertexCoords[v]);
        lo = std::min(lo, local.y);
        hi = std::max(hi, local.y);
      }
    // Heights from 0 to 2 give a reach of 4, so the prism runs from -4 to 4 + maxHeight. The added
    // 1 keeps it beyond the bottom on a flat footprint, where the first term is 0.
    const double reach = (hi - lo) * kHolePrismReachFactor + 1.0;
    const EnvelopeSeams* seams = envelopeSeams();
    for (size_t h = 0; h < faceHoles.size(); ++h) {
      if (seams && seams->mBeforeHoleCut)
        seams->mBeforeHoleCut(h);
      const std::unique_ptr<Mesh> prism = mesh.createFacePrism(faceHoles[h], direction, -reach, reach + maxHeight);
      // Cut a copy: a cut that throws half-way must not leave its traces.
      auto cut = std::make_unique<Mesh>(*result);
      cut->cutByMesh(*prism, direction, -reach, reach + maxHeight, kWeld);
      result = std::move(cut);
    }
    const double minBase = baseHeights.empty() ? 0.0 : *std::min_element(baseHeights.begin(), baseHeights.end());
    // addInnerSideFacesAndNonplanarizeHoles expects its hole to be cut out already, so the walls
    // follow in a second loop, each call building on the mesh the previous one returned.
    for (const uint32_t h : faceHoles)
      result = addInnerSideFacesAndNonplanarizeHoles(*result, mesh, face, h, direction, minBase, tags.mSideInner,
                                                     tags.mBottom);
  } catch (const std::exception& failure) {
    if (warnings)
      *warnings += L"\nPunching holes failed: " + toUTF16FromOSNarrow(failure.what());
  } catch (...) {
    if (warnings)
      *warnings += L"\nPunching holes failed.";
  }
}

} // namespace

// toLocal leaves out the flattening: it sends a corner at height 2 to y = 2, while the returned
// mesh has that corner at y = 0. Code that needs real heights must use toLocal or
// footprintHeights.
std::unique_ptr<Mesh> createLocalFaceMesh(const Mesh& mesh, uint32_t face, Matrix<double>& toLocal,
                                          std::vector<double>& footprintHeights) {
  Matrix<double> frame;
  Mesh::computeFaceFrame(frame, mesh, face);
  Matrix<double> turn;
  rotationMatrixXYZ(turn, -90.0, 0.0, 0.0);
  Matrix<double> placed;
  multiplyMatrix4(placed, turn, frame);
  std::unique_ptr<Mesh> flat = mesh.extractFaceTransformed(face, placed);
  flat->mName = mesh.mName;
  double lowest = envelope::kNoHeight;
  for (const Vector3<double>& p : flat->mVertexCoords)
    lowest = std::min(lowest, p.y);
  footprintHeights.clear();
  footprintHeights.reserve(flat->mVertexCoords.size());
  for (Vector3<double>& p : flat->mVertexCoords) {
    // Corners at y 5, 5 and 7 give the heights 0, 0 and 2, and a shift of -5 below.
    footprintHeights.push_back(p.y - lowest);
    p.y = 0.0;
  }
  flat->setMaterial(mesh.mMaterial);
  flat->updateFaceNormals();
  flat->invalidateCaches();
  Matrix<double> shift;
  // Element 13 is the translation along y. Without vertices lowest is still kNoHeight, so the
  // shift stays 0.
  shift[13] = flat->mVertexCoords.empty() ? 0.0 : -lowest;
  multiplyMatrix4(toLocal, shift, placed);
  return flat;
}

std::unique_ptr<Mesh> createEnvelope(const Mesh& mesh, uint32_t face, const FaceHoleMap& holes, double maxHeight,
                                     const std::vector<EnvelopeHeightGroup>& groups,
                                     const std::vector<double>& baseHeights, const std::vector<double>& angles,
                                     const std::vector<uint32_t>& slotPerEdge, const Vector3<double>& direction,
                                     const EnvelopeTagLists& tags, std::wstring* warnings) {
  if (face >= mesh.mFaces.size() || groups.empty())
    return nullptr;
  Matrix<double> toLocal;
  std::vector<double> footprintHeights;
  std::unique_ptr<Mesh> footprint = createLocalFaceMesh(mesh, face, toLocal, footprintHeights);
  const uint32_t n = footprint->mFaces.empty() ? 0 : footprint->mFaces[0].getCornerCount();
  if (n < 3 || slotPerEdge.size() < n)
    return nullptr;
  Vector3<double> localDirection;
  toLocal.transformDirection(localDirection, direction);

  EnvelopeLevels levels(1);
  EnvelopeLevelEntry root;
  // The sweep gets a copy, since the flat footprint is needed later for tags and for the lift. At
  // the root, piece edge i is footprint edge i.
  root.mPiece = std::make_unique<Mesh>(*footprint);
  for (uint32_t i = 0; i < n; ++i)
    root.mEdgeIds.push_back(i);
  levels[0].push_back(std::move(root));
  if (!sweepLevels(levels, maxHeight, groups, slotPerEdge, localDirection, warnings))
    return nullptr;

  Mesh envelope(*levels[0][0].mPiece);
  envelope.reverseFaces();
  addTagListToFaces(envelope, tags.mBottom);
  for (uint32_t m = 0; m < n; ++m) {
    const uint32_t slot = slotPerEdge[m];
    const double angle = slot < angles.size() ? angles[slot] : 90.0;
    const bool vertical = isVertical(angle);
    // A vertical edge gets base 0, so combineSideFaces does not start a new polygon at the slot's
    // base height.
    const double base = vertical || slot >= baseHeights.size() ? 0.0 : baseHeights[slot];
    if (auto side = combineSideFaces(levels, m, base, vertical, *footprint, tags.mSideBase, tags.mSideSlope))
      envelope.append(*side, false, false);
  }
  for (const auto& level : levels)
    for (const EnvelopeLevelEntry& entry : level)
      if (entry.mIsTop)
        envelope.append(*createTopMesh(*entry.mPiece, *footprint, tags.mTop), false, false);
  levels.clear();
  if (envelope.isEmpty())
    return nullptr;
  // Bottom, sides and tops were built as separate meshes; the clean-up welds their common borders
  // and may drop faces, hence the second check for an empty mesh.
  cleanupEnvelope(envelope);
  if (envelope.isEmpty())
    return nullptr;
  // The lowest height is 0, so the maximum measures the footprint's whole unevenness; within the
  // weld tolerance the flat result stands. The lift works in the local frame and must come before
  // the transform back.
  if (*std::max_element(footprintHeights.begin(), footprintHeights.end()) > kWeld)
    envelope = std::move(*nonplanarizeEnvelope(*footprint, footprintHeights, localDirection, envelope));

  auto result = std::make_unique<Mesh>(envelope, invertMatrix4(toLocal));
  result->mName = mesh.mName;
  // Holes are cut in the mesh's own coordinates, hence after the transform back and with direction
  // instead of localDirection.
  const IndexList* faceHoles = holes.getHoles(face);
  if (faceHoles && !faceHoles->empty())
    punchHoles(result, mesh, face, *faceHoles, toLocal, footprintHeights, maxHeight, baseHeights, direction, tags,
               warnings);
  return result;
}

} // namespace util
