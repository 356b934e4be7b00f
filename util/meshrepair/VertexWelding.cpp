//===- util/meshrepair/VertexWelding.cpp - Welding close vertices ---------===//
#include "util/meshrepair/VertexWelding.h"

#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/mesh/MeshTolerances.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace util {

namespace {

bool inCluster(const ClusterTable& table, uint32_t v, int64_t c) {
  return v < table.size() && table[v] == c;
}

bool isBitSet(const boost::dynamic_bitset<uint32_t>& bits, size_t i) {
  return i < bits.size() && bits.test(i);
}

// The next set bit at or after i, or n.
size_t nextSelected(const boost::dynamic_bitset<uint32_t>& selection, size_t i, size_t n) {
  // find_next looks strictly after i, so i itself has to be tested first.
  if (isBitSet(selection, i))
    return i;
  const size_t next = selection.find_next(i);
  return next == boost::dynamic_bitset<uint32_t>::npos || next > n ? n : next;
}

// Appends the collected vertices as a new cluster when there are two or
// more; answers the new cluster's index, or -1.
int64_t appendCollected(IndexList& collected, PointClusters& clusters, ClusterTable& table) {
  int64_t index = -1;
  if (collected.size() >= 2) {
    // Members must ascend: removal finds them by binary search, and the weld takes the first as
    // survivor. A single collected vertex gets no cluster and simply stays unwelded, as its table
    // entry was reset on release.
    std::sort(collected.begin(), collected.end());
    index = static_cast<int64_t>(clusters.size());
    for (uint32_t v : collected)
      table[v] = index;
    clusters.push_back(collected);
  }
  collected.clear();
  return index;
}

// Releases every corner of \p face whose vertex is in cluster c, collecting
// the released vertices.
void releaseFaceCorners(const MeshFace& face, int64_t c, PointClusters& clusters, ClusterTable& table,
                        IndexList& collected) {
  // The table is read again for each corner, so a vertex that appears twice in the face is
  // collected once.
  for (uint32_t v : face.mVertexIndices)
    if (inCluster(table, v, c)) {
      removeFromCluster(v, clusters[c], table);
      collected.push_back(v);
    }
}

bool faceHasCornerIn(const MeshFace& face, const ClusterTable& table, int64_t c) {
  for (uint32_t v : face.mVertexIndices)
    if (inCluster(table, v, c))
      return true;
  return false;
}

} // namespace

void removeFromCluster(uint32_t vertex, IndexList& cluster, ClusterTable& table) {
  // A vertex that is not a member leaves both cluster and table unchanged.
  const auto it = std::lower_bound(cluster.begin(), cluster.end(), vertex);
  if (it == cluster.end() || *it != vertex)
    return;
  removeClusterMember(static_cast<size_t>(it - cluster.begin()), cluster, table);
}

void removeClusterMember(size_t position, IndexList& cluster, ClusterTable& table) {
  if (position >= cluster.size())
    return;
  // A lone member would have nothing to weld to. The cluster is emptied rather than erased from
  // the list, so the indices of the other clusters in the table stay right.
  if (cluster.size() == 2) {
    table[cluster[0]] = -1;
    table[cluster[1]] = -1;
    cluster.clear();
    return;
  }
  table[cluster[position]] = -1;
  // erase keeps the ascending order. If the first member goes, the next one becomes the survivor.
  cluster.erase(cluster.begin() + static_cast<std::ptrdiff_t>(position));
}

void resolveFacePinches(const std::vector<MeshFace>& faces, PointClusters& clusters, ClusterTable& table) {
  std::vector<std::pair<int64_t, uint32_t>> counts;
  // Releasing a vertex for one face can break up a run of neighbours in another, so the faces are
  // passed over until nothing changes.
  for (bool changed = true; changed;) {
    changed = false;
    for (const MeshFace& face : faces) {
      const IndexList& corners = face.mVertexIndices;
      const uint32_t n = face.getCornerCount();
      if (n <= 3)
        continue;
      counts.clear();
      for (uint32_t v : corners)
        if (v < table.size() && table[v] >= 0)
          counts.emplace_back(table[v], 1);
      // Sorting brings equal clusters together for counting: corners in clusters 5, 2, 5 become
      // (2,1), (5,1), (5,1) and then (2,1), (5,2).
      std::sort(counts.begin(), counts.end());
      // Runs of one cluster index become (cluster, count).
      size_t w = 0;
      for (size_t r = 0; r < counts.size(); ++r) {
        if (w > 0 && counts[w - 1].first == counts[r].first)
          ++counts[w - 1].second;
        else
          counts[w++] = counts[r];
      }
      counts.resize(w);
      for (const auto& entry : counts) {
        const int64_t c = entry.first;
        const uint32_t k = entry.second;
        // One corner cannot pinch the face, and a cluster that leaves fewer than two other corners
        // is passed over.
        if (k < 2 || k + 2 > n)
          continue;
        uint32_t i = 0;
        while (i < n && inCluster(table, corners[i], c))
          ++i;
        int64_t last = -1;
        // j is the offset from the first corner in c, and last the offset of the latest member
        // met. In a face of six with members at offsets 0, 1 and 3, the first two are neighbours
        // and stay; at 3, last is 1, which is less than 2, so that corner is released.
        for (uint32_t j = 0; j < n; ++j) {
          const uint32_t position = (i + j) % n;
          const uint32_t v = corners[position];
          if (!inCluster(table, v, c))
            continue;
          const bool previousIn = inCluster(table, corners[(position + n - 1) % n], c);
          const bool nextIn = inCluster(table, corners[(position + 1) % n], c);
          if ((last >= 0 && last < int64_t(j) - 1) || (!previousIn && !nextIn)) {
            removeFromCluster(v, clusters[c], table);
            // Once the cluster is empty it has no corners left to check in another face, so this
            // exit does not ask for another pass.
            if (clusters[c].empty())
              break;
            changed = true;
          }
          last = j;
        }
      }
    }
  }
}

void resolveHoleWelds(const std::vector<MeshFace>& faces, const FaceHoleMap& holes, PointClusters& clusters,
                      ClusterTable& table, std::vector<Vector3<double>>& coords, size_t firstNew) {
  // Hole vertex -> the outer face of its hole; a later outer face wins.
  std::vector<uint32_t> outerOfVertex(coords.size(), kNoIndex);
  // Vertices that no hole uses keep kNoIndex, which is how the loop below tells hole corners from
  // the rest.
  for (const auto& group : holes.mHolesOf)
    for (uint32_t hole : group.second)
      if (hole < faces.size())
        for (uint32_t v : faces[hole].mVertexIndices)
          if (v < outerOfVertex.size())
            outerOfVertex[v] = group.first;
  for (size_t c = 0; c < clusters.size(); ++c) {
    IndexList& cluster = clusters[c];
    size_t holeMembers = 0, position = 0;
    for (size_t m = 0; m < cluster.size(); ++m)
      if (outerOfVertex[cluster[m]] != kNoIndex) {
        ++holeMembers;
        // Holds the last hole member found; it is used below only when that is the sole one.
        position = m;
      }
    if (holeMembers >= 2) {
      // Going down keeps the positions still to visit valid after an erase. The size is tested
      // again because a removal from a pair empties the cluster while m may still be 0.
      for (size_t m = cluster.size(); m-- > 0;)
        if (m < cluster.size() && outerOfVertex[cluster[m]] != kNoIndex)
          removeClusterMember(m, cluster, table);
    } else if (holeMembers == 1) {
      const uint32_t outer = outerOfVertex[cluster[position]];
      // A lone hole corner leaves if its outer face also has a corner here. Otherwise it stays if
      // it is already the survivor. If the survivor is a new vertex, the two swap coordinates, so
      // the point that remains is the hole's. An older survivor is not moved, and the hole corner
      // is released instead.
      if (outer < faces.size() && faceHasCornerIn(faces[outer], table, int64_t(c)))
        removeClusterMember(position, cluster, table);
      else if (position == 0)
        continue;
      else if (cluster[0] >= firstNew)
        std::swap(coords[cluster[0]], coords[cluster[position]]);
      else
        removeClusterMember(position, cluster, table);
    }
  }
}

void resolveHoleWeldsStrict(const std::vector<MeshFace>& faces, const FaceHoleMap& holes, PointClusters& clusters,
                            ClusterTable& table, std::vector<Vector3<double>>& coords, size_t firstNew) {
  // Per cluster the ascending hole faces touching it.
  std::map<int64_t, std::set<uint32_t>> touching;
  // Gathered once, before any cluster changes. Clusters appended later are not in the map; they
  // are reached only where o is switched to one.
  for (const auto& entry : holes.mOuterOf) {
    const uint32_t hole = entry.first;
    if (hole >= faces.size())
      continue;
    for (uint32_t v : faces[hole].mVertexIndices)
      if (v < table.size() && table[v] >= 0)
        touching[table[v]].insert(hole);
  }
  // Shared scratch list; appendCollected empties it each time, whether or not a cluster came of
  // it.
  IndexList collected;
  for (auto& entry : touching) {
    int64_t o = entry.first;
    std::set<uint32_t>& H = entry.second;
    auto outerOf = [&](uint32_t hole) { return holes.getOuterFace(hole); };

    // A hole against its own outer face: the hole's corners leave the
    // cluster and may only weld among themselves.
    bool outerTouches = false;
    // One hole whose outer face has a corner here is enough to take the corners of all touching
    // holes out.
    for (uint32_t hole : H) {
      const uint32_t outer = outerOf(hole);
      if (outer < faces.size() && faceHasCornerIn(faces[outer], table, o)) {
        outerTouches = true;
        break;
      }
    }
    if (outerTouches) {
      for (uint32_t hole : H)
        releaseFaceCorners(faces[hole], o, clusters, table, collected);
      // For cluster 3 = {4, 7, 9, 12} with 9 and 12 on holes, cluster 3 keeps {4, 7} and {9, 12}
      // becomes a new cluster. The checks below then continue on the new one, where the hole
      // corners now are.
      const int64_t added = appendCollected(collected, clusters, table);
      if (added >= 0)
        o = added;
    }

    // Holes touching at single points: each but the last keeps its run of
    // corners in the cluster apart.
    for (auto it = H.begin(); it != H.end() && H.size() >= 2 && !clusters[o].empty();) {
      const IndexList& corners = faces[*it].mVertexIndices;
      const size_t n = corners.size();
      size_t j = 0;
      // Finds a corner to start from; earlier releases may have left this hole without one in the
      // cluster.
      while (j < n && !inCluster(table, corners[j], o))
        ++j;
      if (j == n) {
        ++it;
        continue;
      }
      size_t length = 1, start = j;
      bool separable = true;
      // j is the first member in list order, so going backwards gains corners only when the run
      // wraps round the end of the list. Counting length against n stops the walk after one full
      // circle.
      while (length < n && inCluster(table, corners[(start + n - 1) % n], o)) {
        start = (start + n - 1) % n;
        ++length;
      }
      // The run can be split off only if the corner on either side belongs to no cluster at all. A
      // hole that lies in the cluster with all its corners is not split off either.
      if (length < n && table[corners[(start + n - 1) % n]] >= 0)
        separable = false;
      size_t end = j;
      while (length < n && inCluster(table, corners[(end + 1) % n], o)) {
        end = (end + 1) % n;
        ++length;
      }
      if (length >= n || table[corners[(end + 1) % n]] >= 0)
        separable = false;
      if (!separable) {
        ++it;
        continue;
      }
      for (size_t r = 0; r < length; ++r) {
        const uint32_t v = corners[(start + r) % n];
        // Checked again for each corner, because releasing one of the last two members takes the
        // other out as well.
        if (inCluster(table, v, o)) {
          removeFromCluster(v, clusters[o], table);
          collected.push_back(v);
        }
      }
      appendCollected(collected, clusters, table);
      // Taking the hole out of H lets the loop stop when one is left, so the last hole keeps its
      // place in the cluster.
      it = H.erase(it);
    }

    // Holes of different outer faces never weld together.
    if (H.size() >= 2 && !clusters[o].empty()) {
      // The lowest-numbered hole left sets the outer face that may stay; holes of another outer
      // face are moved out one by one, each into a cluster of its own if two or more of its
      // corners were collected.
      const uint32_t reference = outerOf(*H.begin());
      for (auto it = std::next(H.begin()); it != H.end() && !clusters[o].empty();) {
        if (outerOf(*it) == reference) {
          ++it;
          continue;
        }
        releaseFaceCorners(faces[*it], o, clusters, table, collected);
        appendCollected(collected, clusters, table);
        it = H.erase(it);
      }
    }

    // The survivor takes the position of the first hole corner left, so
    // the hole keeps its shape.
    IndexList& cluster = clusters[o];
    if (!cluster.empty() && cluster[0] >= firstNew) {
      bool done = false;
      // Holes are tried in ascending order, and the first corner still in the cluster gives its
      // position. If that corner is the survivor itself, the swap changes nothing.
      for (uint32_t hole : H) {
        for (uint32_t v : faces[hole].mVertexIndices)
          if (inCluster(table, v, o)) {
            std::swap(coords[cluster[0]], coords[v]);
            done = true;
            break;
          }
        if (done)
          break;
      }
    }
  }
}

void resolveFaceFlips(const std::vector<MeshFace>& faces, const std::vector<Vector3<double>>& coords,
                      PointClusters& clusters, ClusterTable& table) {
  // Faces with no clustered corner. Clusters only lose members here, so such a face stays
  // unaffected and need not be looked at again.
  boost::dynamic_bitset<uint32_t> settled(faces.size());
  MeshFace welded;
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t f = 0; f < faces.size(); ++f) {
      if (settled.test(f))
        continue;
      const MeshFace& face = faces[f];
      IndexList& list = welded.mVertexIndices;
      list.clear();
      bool clustered = false;
      // Builds the outline as it would be after the weld, with neighbouring corners of one cluster
      // reduced to their survivor. Corners 1, 2, 3, 4 with cluster {2, 3} give 1, 2, 4.
      for (uint32_t v : face.mVertexIndices) {
        if (v < table.size() && table[v] >= 0) {
          clustered = true;
          const uint32_t survivor = clusters[table[v]][0];
          if (list.empty() || list.back() != survivor)
            list.push_back(survivor);
        } else {
          list.push_back(v);
        }
      }
      if (!clustered) {
        settled.set(f);
        continue;
      }
      // The first and last corner are neighbours too, so a repetition across the end is dropped as
      // well.
      if (list.size() > 1 && list.front() == list.back())
        list.pop_back();
      // An outline this small encloses nothing and cannot turn over.
      if (list.size() < 3)
        continue;
      Vector3<double> normal;
      // An outline whose normal cannot be computed, or is at right angles to the stored one, is
      // treated like a flip.
      if (computeFaceNormal(coords, &welded, normal) && normal.dot(face.mNormal) > 0)
        continue;
      double farthest = -1;
      uint32_t released = kNoIndex;
      for (uint32_t v : face.mVertexIndices) {
        if (v >= table.size() || table[v] < 0)
          continue;
        const uint32_t survivor = clusters[table[v]][0];
        if (survivor == v)
          continue;
        const double d = (coords[v] - coords[survivor]).lengthSquared();
        if (d > farthest) {
          farthest = d;
          released = v;
        }
      }
      // A member lying exactly on its survivor is not released, since that would leave the outline
      // as it was. Each release shrinks a cluster, so the passes come to an end.
      if (farthest > 0) {
        removeFromCluster(released, clusters[table[released]], table);
        changed = true;
      }
    }
  }
}

// Finds clusters of close vertices, lets the vetoes release members, then renumbers vertices,
// faces, layers, selection and tags in step and cleans up the faces. Answers the number of
// vertices welded; those dropped by the clean-up are not counted.
uint64_t Mesh::mergeVertices(double tolerance, size_t firstNew, size_t firstCandidate, bool keepEmptyFaces,
                             IndexList* removedFaces, bool cleanupMode, boost::dynamic_bitset<uint32_t>* selection) {
  if (mFaces.empty())
    return 0;
  const size_t n = mVertexCoords.size();
  if (selection) {
    // With a selection, both start positions move up to the next selected vertex, or to n if there
    // is none, in which case no clusters are sought.
    if (firstCandidate < n)
      firstCandidate = nextSelected(*selection, firstCandidate, n);
  }
  // Vertices are only welded onto candidates at or above firstCandidate, so
  // the welded ones start there at the earliest.
  firstNew = std::max(firstNew, firstCandidate);
  if (selection && firstNew < n)
    firstNew = nextSelected(*selection, firstNew, n);

  uint64_t count = 0;
  // The bound on n keeps each vertex index below kNoIndex, which serves as the marker for no
  // vertex or face.
  if (n != 0 && firstNew < n && n <= kNoIndex) {
    PointClusters clusters;
    const uint32_t S = static_cast<uint32_t>(firstNew), A = static_cast<uint32_t>(firstCandidate);
    // Comparing all pairs is kept for few candidates, or for a moderate number with few new
    // vertices among them; larger inputs go through the octree.
    if (n - firstCandidate < kPairwiseAlways || (n - firstCandidate < kPairwiseLimit && n - firstNew < kPairwiseFewNew))
      findPointClustersPairwise(mVertexCoords, tolerance, S, A, selection, clusters);
    else
      findPointClustersOctree(mVertexCoords, tolerance, S, A, selection, clusters);
    if (!clusters.empty()) {
      ClusterTable table(n, -1);
      for (size_t c = 0; c < clusters.size(); ++c)
        for (uint32_t v : clusters[c])
          table[v] = static_cast<int64_t>(c);

      resolveFacePinches(mFaces, clusters, table);
      if (!mHoles.empty()) {
        const FaceHoleMap holes(mHoles);
        if (cleanupMode)
          resolveHoleWeldsStrict(mFaces, holes, clusters, table, mVertexCoords, firstNew);
        else
          resolveHoleWelds(mFaces, holes, clusters, table, mVertexCoords, firstNew);
      }
      // Comes after the hole rules, because those may swap a survivor's coordinates, and the flip
      // test has to measure the outline with the positions the weld will use.
      if (tolerance > kWeldFlipCheckDistance)
        resolveFaceFlips(mFaces, mVertexCoords, clusters, table);

      // Every member but the first takes the first as its target.
      std::vector<uint32_t> target(n - firstNew);
      for (size_t v = firstNew; v < n; ++v)
        target[v - firstNew] = static_cast<uint32_t>(v);
      // target has slots from firstNew on, so every member after the first must be at or above it;
      // the first alone may be an older vertex.
      for (const IndexList& cluster : clusters)
        for (size_t m = 1; m < cluster.size(); ++m) {
          target[cluster[m] - firstNew] = cluster[0];
          ++count;
        }

      if (count != 0) {
        std::vector<uint32_t> newIndex(n - firstNew);
        std::vector<uint32_t> survivor;
        survivor.reserve(n - firstNew - count);
        uint32_t next = S;
        // One pass is enough because a target is smaller than the vertices welded to it and so
        // already has its new index. With firstNew 3, n 8 and clusters {1, 4} and {5, 7}, vertices
        // 3 to 7 become 3, 1, 4, 5, 4, and the survivors are 3, 5 and 6.
        for (size_t v = firstNew; v < n; ++v) {
          const uint32_t t = target[v - firstNew];
          if (t == v) {
            newIndex[v - firstNew] = next++;
            survivor.push_back(static_cast<uint32_t>(v));
          } else {
            newIndex[v - firstNew] = t < firstNew ? t : newIndex[t - firstNew];
          }
        }
        const size_t kept = n - count;
        if (selection) {
          boost::dynamic_bitset<uint32_t> renumbered(kept);
          for (size_t v = 0; v < firstNew && v < kept; ++v)
            renumbered[v] = isBitSet(*selection, v);
          // Several old vertices can share a new index, so bits are set and never cleared here: a
          // survivor is selected if it or a vertex welded to it was.
          for (size_t v = firstNew; v < n; ++v)
            if (isBitSet(*selection, v))
              renumbered.set(newIndex[v - firstNew]);
          selection->swap(renumbered);
        }
        for (MeshFace& face : mFaces)
          for (uint32_t& v : face.mVertexIndices)
            if (v >= firstNew)
              v = newIndex[v - firstNew];
        // Copying upwards in place works because a survivor's old index is never below its new
        // one, so no source is overwritten before it is read.
        for (size_t k = firstNew; k < kept; ++k)
          mVertexCoords[k] = mVertexCoords[survivor[k - firstNew]];
        mVertexCoords.resize(kept);
        for (IndexList& layer : mVertexLayers) {
          if (layer.empty())
            continue;
          // The survivor's layer value is kept; those of the vertices welded to it are dropped.
          for (size_t k = firstNew; k < kept; ++k)
            layer[k] = layer[survivor[k - firstNew]];
          layer.resize(kept);
        }
        // Marks the vertices that took in others, in the new numbering, which the faces passed
        // along already use.
        if (!mTagSets.empty()) {
          boost::dynamic_bitset<uint32_t> marked(kept);
          for (const IndexList& cluster : clusters)
            if (!cluster.empty())
              marked.set(cluster[0] < firstNew ? cluster[0] : newIndex[cluster[0] - firstNew]);
          remapTags(marked, mFaces, mTagSets);
        }
        invalidateCaches();
      }
    }
  }

  // From here on the steps run even if nothing was welded, so faces that were inconsistent before
  // the call are cleaned up too.
  fixInconsistentFaces(keepEmptyFaces, true, removedFaces, false);
  if (!keepEmptyFaces)
    removeUnusedVertices(selection);
  updateFaceNormals();
  if (cleanupMode)
    mergeCoplanarFaces(-1.0, false, keepEmptyFaces, selection, false, true, nullptr);
  return count;
}

} // namespace util
