//===- util/envelope/EnvelopeLevel.cpp - One level step of the sweep ------===//
#include "util/cutting/PlaneCut.h"
#include "util/envelope/Envelope.h"
#include "util/envelope/EnvelopeTolerances.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace util {

namespace {

using envelope::kNoHeight;
using envelope::kWeld;

// Set per thread, so seams installed on one thread have no effect on another. The pointer is not
// owned and must outlive its use.
thread_local const EnvelopeSeams* tSeams = nullptr;

Vector3<double> unitOrUp(Vector3<double> v) {
  v.normalize();
  return v;
}

/// Normalised when longer than 1e-25, else left as it is.
Vector3<double> unitOrSame(const Vector3<double>& v) {
  const double length = v.length();
  return length > kDegenerateLength ? v * (1.0 / length) : v;
}

void appendAngleWarning(std::wstring& warnings, size_t edge, double angle, double polygonAngle) {
  std::wostringstream line;
  // Keeps the numbers' format independent of the global locale.
  line.imbue(std::locale::classic());
  line << L"Edge " << edge << L": angle " << angle << L" leads to a too small polygon angle " << polygonAngle
       << L", using polygonAngle " << envelope::kMinPolygonAngle << L"\n";
  warnings += line.str();
}

// Positions wrap around, so callers may pass i + 1 at the last corner: position 4 of a quad is
// corner 0.
const Vector3<double>& pieceCorner(const Mesh& piece, size_t position) {
  const MeshFace& face = piece.mFaces[0];
  return piece.mVertexCoords[face.mVertexIndices[position % face.getCornerCount()]];
}

/// The vertical quad through \p corner along \p d whose plane separates two
/// nearly parallel side planes.
std::unique_ptr<Mesh> makeBicutQuad(const Vector3<double>& corner, const Vector3<double>& d) {
  // The plane is spanned by d and the y axis, so d needs a horizontal part.
  const Vector3<double> up(0.0, envelope::kBicutQuadHeight, 0.0);
  std::vector<Vector3<double>> coords{corner, corner + d, corner + d + up, corner + up};
  auto quad = std::make_unique<Mesh>("bicut", coords, std::vector<MeshFace>{MeshFace(IndexList{0, 1, 2, 3})});
  quad->updateFaceNormals();
  return quad;
}

/// The direction of the separating quad: the corner's bisector \p d, or the
/// planes' mean horizontal inward direction when that is longer.
Vector3<double> chooseSeparator(const Vector3<double>& d, const Vector3<double>& n1, const Vector3<double>& n2) {
  // At a nearly straight corner the two unit edge directions cancel and d shrinks towards zero,
  // while the normals add up. At a narrow spike it is the reverse: the normals nearly cancel and d
  // is close to length 2.
  const Vector3<double> a(-(n1.x + n2.x), 0.0, -(n1.z + n2.z));
  return d.lengthSquared() > a.lengthSquared() ? d : a;
}

void destroySideFaces(EnvelopeLevelEntry& entry) {
  entry.mSideFaces.reset();
}

} // namespace

void setEnvelopeSeamsForTesting(const EnvelopeSeams* seams) {
  tSeams = seams;
}
const EnvelopeSeams* envelopeSeams() {
  return tSeams;
}

// Builds one separate rectangle per edge of the piece's first face, in edge order, so face i
// belongs to edge i. The corner order matters later: corners 0 and 1 lie on the base line, and
// corners 2 and 3 are the raised ones.
std::unique_ptr<Mesh> createSidePlanesMesh(const Mesh& piece, const std::vector<double>& angles,
                                           const std::vector<uint32_t>& edgeIds, const Vector3<double>& d,
                                           std::wstring* warnings) {
  if (piece.mFaces.empty())
    return nullptr;
  const size_t n = piece.mFaces[0].getCornerCount();
  std::vector<Vector3<double>> coords;
  std::vector<MeshFace> faces;
  coords.reserve(4 * n);
  faces.reserve(n);
  const double minSin = std::sin(envelope::kMinPolygonAngle * kDegreesToRadians);
  const double minCos = std::cos(envelope::kMinPolygonAngle * kDegreesToRadians);
  for (size_t i = 0; i < n; ++i) {
    const Vector3<double>& s = pieceCorner(piece, i);
    const Vector3<double>& t = pieceCorner(piece, i + 1);
    const Vector3<double> e = unitOrUp(t - s);
    // Angles are stored per footprint edge, so a piece edge looks up its origin first. Without an
    // id its own position is used, and without an angle the plane stands at 90 degrees.
    const uint32_t footprintEdge = i < edgeIds.size() ? edgeIds[i] : static_cast<uint32_t>(i);
    const double a = footprintEdge < angles.size() ? angles[footprintEdge] : 90.0;
    const Vector3<double> f = unitOrUp(e - d * d.dot(e));
    const Vector3<double> inward = unitOrUp(d.cross(f));
    const double radians = a * kDegreesToRadians;
    // For d = (0, 1, 0), e = (1, 0, 0) and 60 degrees, inward is (0, 0, -1) and m becomes (0,
    // 0.866, -0.5). At 90 degrees m follows d, and above 90 it leans outward.
    Vector3<double> m = unitOrUp(d * std::sin(radians) + inward * std::cos(radians));
    // An edge that is not perpendicular to d would leave m slanted along the edge; removing that
    // part keeps the quad a rectangle.
    m = unitOrUp(m - e * e.dot(m));
    const double polygonAngle = std::asin(m.y) * kRadiansToDegrees;
    // A plane too close to horizontal is raised to the minimum angle while keeping its horizontal
    // heading. The check uses the resulting slope, not the requested angle, since the steps above
    // can change it.
    if (polygonAngle < envelope::kMinPolygonAngle) {
      const Vector3<double> h = unitOrUp(Vector3<double>(m.x, 0.0, m.z));
      m = unitOrUp(d * minSin + h * minCos);
      if (warnings)
        appendAngleWarning(*warnings, i, a, polygonAngle);
    }
    const double l = envelope::kStepLength;
    const uint32_t first = static_cast<uint32_t>(coords.size());
    // Extending both ends lets neighbouring planes overlap, giving the later cuts material to
    // trim.
    coords.push_back(s - e * l);
    coords.push_back(t + e * l);
    coords.push_back(t + e * l + m * l);
    coords.push_back(s - e * l + m * l);
    faces.emplace_back(IndexList{first, first + 1, first + 2, first + 3});
  }
  auto mesh = std::make_unique<Mesh>("sidePlanesMesh", coords, faces);
  mesh->updateFaceNormals();
  return mesh;
}

// Trims each side plane at both of its end corners against its neighbours. Needs one side plane
// per piece corner, in the same order, with current normals. The cuts always use the untrimmed
// planes, so the result for one face does not depend on faces handled earlier.
std::unique_ptr<Mesh> bicutSidePlanes(const Mesh& piece, const Mesh& sidePlanes, double threshold,
                                      std::vector<uint32_t>& problems) {
  problems.clear();
  auto clipped = std::make_unique<Mesh>(sidePlanes);
  const size_t n = sidePlanes.mFaces.size();
  const MeshFace& pieceFace = piece.mFaces[0];
  const size_t cornerCount = pieceFace.getCornerCount();
  const auto reflex = [&](size_t corner) {
    return isReflexCorner(piece.mVertexCoords, pieceFace, static_cast<uint32_t>(corner % cornerCount));
  };
  for (size_t o = 0; o < n; ++o) {
    const size_t t = (o + 1) % n;
    const size_t p = (o + n - 1) % n;
    const Vector3<double>& no = sidePlanes.mFaces[o].mNormal;
    const Vector3<double>& nt = sidePlanes.mFaces[t].mNormal;
    const Vector3<double>& np = sidePlanes.mFaces[p].mNormal;
    const uint32_t face = static_cast<uint32_t>(o);
    // Nearly parallel planes meet in an ill-defined line, so they are not cut against each other.
    // With a threshold of 0.99, normals 5 degrees apart give 0.996 and take the separating quad
    // instead.
    if (std::fabs(nt.dot(no)) <= threshold) {
      cutMeshByPlane(*clipped, face, sidePlanes, static_cast<uint32_t>(t), !reflex(t));
    } else {
      const Vector3<double>& corner = pieceCorner(piece, t);
      Vector3<double> d = unitOrUp(pieceCorner(piece, t + 1) - corner) + unitOrUp(pieceCorner(piece, o) - corner);
      // At a reflex corner the summed edge directions point out of the piece, hence the reversal.
      if (reflex(t))
        d = -d;
      const auto quad = makeBicutQuad(corner, chooseSeparator(d, no, nt));
      cutMeshByPlane(*clipped, face, *quad, 0, true);
    }
    if (clipped->mFaces[o].mVertexIndices.empty()) {
      problems.push_back(face);
      // Nothing is left for the second cut, and skipping it also keeps the face from being listed
      // twice.
      continue;
    }
    if (std::fabs(np.dot(no)) <= threshold) {
      cutMeshByPlane(*clipped, face, sidePlanes, static_cast<uint32_t>(p), !reflex(o));
    } else {
      const Vector3<double>& corner = pieceCorner(piece, o);
      Vector3<double> d =
          unitOrSame(pieceCorner(piece, o + cornerCount - 1) - corner) + unitOrSame(pieceCorner(piece, o + 1) - corner);
      if (reflex(o))
        d = -d;
      const auto quad = makeBicutQuad(corner, chooseSeparator(d, np, no));
      // The previous face was cut at this corner by a quad built from the same edges and normals,
      // but with the opposite flag, so the two faces end on either side of one shared plane.
      cutMeshByPlane(*clipped, face, *quad, 0, false);
    }
    if (clipped->mFaces[o].mVertexIndices.empty())
      problems.push_back(face);
  }
  clipped->removeUnusedVertices();
  // This cleanup may drop faces and break the match between faces and edges, so it runs only when
  // a face was already lost. The caller detects the loss by comparing face counts.
  if (!problems.empty()) {
    clipped->mergeVertices(kWeld, 0, 0, false, nullptr, false, nullptr);
    clipped->removeSmallFaces(envelope::kSmallFaceArea, false);
  }
  return clipped;
}

// Finds the lowest height above the base where the line along a face's far side, from corner 1 to
// corner 2, meets another face. Rising past it would let side faces run through each other.
double findLowestRidgeHit(const Mesh& sideFaces) {
  const size_t n = sideFaces.mFaces.size();
  if (n < 3)
    return envelope::kNoRidgeHit;
  const std::vector<Vector3<double>>& coords = sideFaces.mVertexCoords;
  const auto corner = [&](const MeshFace& face, size_t k) -> const Vector3<double>& {
    return coords[face.mVertexIndices[k]];
  };
  const double floor = sideFaces.mFaces[0].getCornerCount() > 0 ? corner(sideFaces.mFaces[0], 0).y : 0.0;
  double lowest = kNoHeight;
  for (size_t i = 0; i < n; ++i) {
    const MeshFace& ridgeFace = sideFaces.mFaces[i];
    if (ridgeFace.getCornerCount() <= 2)
      continue;
    const Vector3<double>& origin = corner(ridgeFace, 1);
    const Vector3<double> direction = corner(ridgeFace, 2) - origin;
    // The next face is skipped because it shares this side. With four faces and i at 0, faces 2
    // and 3 are tested.
    for (size_t step = 2; step < n; ++step) {
      const MeshFace& face = sideFaces.mFaces[(i + step) % n];
      const size_t m = face.getCornerCount();
      if (m <= 2)
        continue;
      // Splits the face into a fan of triangles around corner 0. The first hit above the base ends
      // this face; a hit at or below the base lets the search go on.
      for (size_t k = 0; k + 2 < m; ++k) {
        double u = 0.0, v = 0.0, t = 0.0;
        if (!intersectLineTriangle(origin, direction, corner(face, 0), corner(face, k + 1), corner(face, k + 2), u, v,
                                   t))
          continue;
        const double height = origin.y + direction.y * t;
        if (height > floor) {
          lowest = std::min(lowest, height);
          break;
        }
      }
    }
  }
  return lowest;
}

// Raises one piece by one step: builds and trims its side planes, picks the cut height, stores the
// trimmed faces and adds the resulting pieces to level k + 1. Returns 1 only when trimming lost a
// face; every other outcome, including an early stop, returns 0.
int advanceEnvelopePiece(EnvelopeLevels& levels, size_t k, size_t i, double maxHeight,
                         const std::vector<double>& angles, const std::vector<EnvelopeHeightGroup>& groups,
                         const Vector3<double>& direction, std::wstring* warnings) {
  EnvelopeLevelEntry& entry = levels[k][i];
  std::unique_ptr<Mesh> planes = createSidePlanesMesh(*entry.mPiece, angles, entry.mEdgeIds, direction, warnings);
  if (!planes) {
    entry.mIsTop = true;
    return 0;
  }
  std::unique_ptr<Mesh> trimmed;
  std::vector<uint32_t> problems;
  // Stops at the first threshold that leaves every face intact. If none does, the last attempt is
  // carried on to the face count check.
  for (const double threshold : envelope::kBicutThresholds) {
    trimmed = bicutSidePlanes(*entry.mPiece, *planes, threshold, problems);
    if (problems.empty())
      break;
  }
  if (tSeams && tSeams->mAfterBicut)
    tSeams->mAfterBicut(trimmed);
  if (!trimmed || trimmed->mFaces.size() < planes->mFaces.size()) {
    destroySideFaces(entry);
    entry.mIsTop = true;
    return 1;
  }
  planes.reset();
  if (trimmed->mFaces.empty())
    return 0;
  if (trimmed->mFaces.size() <= 2) {
    entry.mSideFaces = std::move(trimmed);
    return 0;
  }
  trimmed->updateFaceNormals();
  double lowestTop = kNoHeight;
  for (const MeshFace& face : trimmed->mFaces)
    if (face.getCornerCount() >= 3)
      for (size_t c = 2; c < face.getCornerCount(); ++c)
        lowestTop = std::min(lowestTop, trimmed->mVertexCoords[face.mVertexIndices[c]].y);
  double level = std::min(lowestTop, findLowestRidgeHit(*trimmed));
  size_t group = entry.mHeightGroup;
  // The step must not jump over the height where the next group begins. With a level of 7.2 and
  // the next group at 5, the cut goes to 5 and the new pieces belong to that group. At most one
  // group is entered per step.
  if (group + 1 < groups.size() && groups[group + 1].mHeight <= level + kWeld) {
    level = groups[group + 1].mHeight;
    ++group;
  }
  // A level just below the maximum, within the weld distance, also counts as reached, which avoids
  // a sliver step. With a maximum of 10 and a level of 12, the cut is at 10.
  bool top = maxHeight < level + kWeld;
  double cutHeight = top ? maxHeight : level;
  const double pieceHeight = entry.mPiece->mVertexCoords.empty() ? 0.0 : entry.mPiece->mVertexCoords[0].y;
  if (tSeams && tSeams->mCutHeight)
    cutHeight = tSeams->mCutHeight(cutHeight, pieceHeight);
  // A step that does not rise would hand back the same piece at the same
  // height for ever.
  if (!(tSeams && tSeams->mWithoutSameHeightRule) && !(cutHeight > pieceHeight + kWeld))
    top = true;
  if (tSeams && tSeams->mRepeatPiece && tSeams->mRepeatPiece(k)) {
    if (!(tSeams->mWithoutSameHeightRule))
      top = true;
    // The new entry is filled from this one before the level list grows, as growing it may move
    // this entry.
    entry.mSideFaces = std::move(trimmed);
    EnvelopeLevelEntry next;
    next.mPiece = std::make_unique<Mesh>(*entry.mPiece);
    next.mEdgeIds = entry.mEdgeIds;
    next.mIsTop = top;
    next.mHeightGroup = group;
    if (levels.size() <= k + 1)
      levels.emplace_back();
    levels[k + 1].push_back(std::move(next));
    return 0;
  }
  // Taken before the cut, so that a face lost in cutting, merging or repair shows up as a smaller
  // count and ends this piece without a next level.
  const size_t faceCount = trimmed->mFaces.size();
  {
    std::unique_ptr<Mesh> above;
    // Axis 1 is y. The mesh handed out through above is discarded at the end of this scope.
    trimmed->cutByAxisValue(1, cutHeight, false, above, false, nullptr);
  }
  trimmed->mergeVertices(kWeld, 0, 0, false, nullptr, false, nullptr);
  enforceSideFaces(trimmed, envelope::kSideFaceRepair);
  if (trimmed->mFaces.size() < faceCount)
    return 0;
  // Stored before the base meshes are made, since they are built from the stored faces.
  entry.mSideFaces = std::move(trimmed);
  std::vector<std::unique_ptr<Mesh>> pieces;
  std::vector<std::vector<uint32_t>> pieceEdgeIds;
  std::vector<uint32_t> splitEdgeIds;
  std::vector<Vector3<double>> splitPoints;
  createBaseMeshes(*entry.mSideFaces, entry.mEdgeIds, pieces, pieceEdgeIds, splitEdgeIds, splitPoints);
  if (pieces.empty())
    return 0;
  entry.mSplitEdgeIds = std::move(splitEdgeIds);
  entry.mSplitPoints = std::move(splitPoints);
  if (levels.size() <= k + 1)
    levels.emplace_back();
  // `entry` may move when level k + 1 is created; nothing reads it below.
  for (size_t p = 0; p < pieces.size(); ++p) {
    bool usable = false;
    for (const MeshFace& face : pieces[p]->mFaces)
      usable = usable || face.getCornerCount() > 2;
    // Pieces without a face of at least three corners enclose no area to raise. If all are like
    // that, level k + 1 exists but gains nothing.
    if (!usable)
      continue;
    EnvelopeLevelEntry next;
    next.mPiece = std::move(pieces[p]);
    next.mEdgeIds = std::move(pieceEdgeIds[p]);
    // The flag goes to the new pieces, not to this entry, because they lie at the cut height where
    // the sweep ends.
    next.mIsTop = top;
    next.mHeightGroup = group;
    levels[k + 1].push_back(std::move(next));
  }
  return 0;
}

} // namespace util
