//===- codecs/unreal/ds/Mesh.cpp - A triangle mesh with levels of detail --===//
#include "codecs/unreal/ds/Mesh.h"

#include <stdexcept>
#include <string>

namespace unreal::ds {

namespace {

// Stores a mesh in flat arrays and turns each face, corner or coordinate index into an offset by
// multiplying it with the number of values per item. The count setters size the arrays, and the
// element setters and getters then work only within those sizes, so counts have to come first.
// Indices and counts pass through two shared checks, which throw before anything is written and
// put the calling method's name in the message. Coarser levels are whole meshes kept in one flat
// list.
std::size_t checkedCount(int32_t count, const char* what) {
  if (count < 0)
    throw std::invalid_argument(std::string(what) + ": negative count " + std::to_string(count));
  return static_cast<std::size_t>(count);
}

std::size_t checkedIndex(int32_t index, std::size_t size, const char* what) {
  // The sign is tested first, so the cast to an unsigned type only sees values from 0 up.
  if (index < 0 || static_cast<std::size_t>(index) >= size)
    throw std::out_of_range(std::string(what) + ": index " + std::to_string(index) + " out of range");
  return static_cast<std::size_t>(index);
}

} // namespace

void FDatasmithMesh::SetVerticesCount(int32_t count) {
  mVertices.resize(3 * checkedCount(count, "SetVerticesCount"), 0.0f);
}

void FDatasmithMesh::SetVertex(int32_t index, float x, float y, float z) {
  const std::size_t i = 3 * checkedIndex(index, mVertices.size() / 3, "SetVertex");
  mVertices[i] = x;
  mVertices[i + 1] = y;
  mVertices[i + 2] = z;
}

void FDatasmithMesh::SetFacesCount(int32_t count) {
  const std::size_t faces = checkedCount(count, "SetFacesCount");
  // The per-face and per-corner arrays grow and shrink together, which lets each accessor check
  // against its own array. Two faces give 8 face values (three vertices and a slot each), 18
  // normal floats, 6 colours and 6 coordinate indices per channel.
  mFaces.resize(4 * faces, 0);
  mNormals.resize(9 * faces, 0.0f);
  mColors.resize(3 * faces, FColor(255, 255, 255, 255));
  for (Channel& c : mChannels)
    c.faceUVs.resize(3 * faces, -1);
}

void FDatasmithMesh::SetFace(int32_t index, int32_t vertex0, int32_t vertex1, int32_t vertex2, int32_t materialId) {
  const std::size_t i = 4 * checkedIndex(index, mFaces.size() / 4, "SetFace");
  mFaces[i] = vertex0;
  mFaces[i + 1] = vertex1;
  mFaces[i + 2] = vertex2;
  mFaces[i + 3] = materialId;
}

void FDatasmithMesh::SetNormal(int32_t cornerIndex, float x, float y, float z) {
  // Corner 1 of face 2 is corner 3 * 2 + 1 = 7, whose normal fills floats 21 to 23.
  const std::size_t i = 3 * checkedIndex(cornerIndex, mNormals.size() / 3, "SetNormal");
  mNormals[i] = x;
  mNormals[i + 1] = y;
  mNormals[i + 2] = z;
  // Zero-filled normals exist as soon as there are faces, so this flag is what tells set normals
  // from default ones.
  mHasNormals = true;
}

void FDatasmithMesh::SetVertexColor(int32_t cornerIndex, const FColor& color) {
  mColors[checkedIndex(cornerIndex, mColors.size(), "SetVertexColor")] = color;
  mHasVertexColors = true;
}

void FDatasmithMesh::SetUVChannelsCount(int32_t count) {
  mChannels.resize(checkedCount(count, "SetUVChannelsCount"));
  // New channels start with no face indices and are brought to the current face count here;
  // SetFacesCount does the same for existing channels, so the two counts may be set in either
  // order. With 2 faces, 8 / 4 * 3 = 6 entries.
  for (Channel& c : mChannels)
    c.faceUVs.resize(mFaces.size() / 4 * 3, -1);
}

void FDatasmithMesh::SetUVCount(int32_t channelIndex, int32_t count) {
  // Coordinates are counted per channel and independently of faces, since faces refer to them by
  // index and can share them.
  channel(channelIndex).uvs.resize(2 * checkedCount(count, "SetUVCount"), 0.0);
}

void FDatasmithMesh::SetUV(int32_t channelIndex, int32_t index, double u, double v) {
  Channel& c = channel(channelIndex);
  const std::size_t i = 2 * checkedIndex(index, c.uvs.size() / 2, "SetUV");
  c.uvs[i] = u;
  c.uvs[i + 1] = v;
}

void FDatasmithMesh::SetFaceUV(int32_t faceIndex, int32_t channelIndex, int32_t index0, int32_t index1,
                               int32_t index2) {
  Channel& c = channel(channelIndex);
  // The face index is checked against the channel's own index array, three entries per face; an
  // entry left at -1 has had no coordinate assigned.
  const std::size_t i = 3 * checkedIndex(faceIndex, c.faceUVs.size() / 3, "SetFaceUV");
  c.faceUVs[i] = index0;
  c.faceUVs[i + 1] = index1;
  c.faceUVs[i + 2] = index2;
}

void FDatasmithMesh::AddLOD(const FDatasmithMesh& lod) {
  // Copy the nested levels first: lod may be this mesh or one of its levels.
  std::vector<FDatasmithMesh> levels;
  levels.reserve(1 + lod.mLODs.size());
  levels.push_back(lod);
  // The copy brought its nested levels along; they are dropped here because the loop below adds
  // them as entries of their own, keeping the list flat. A mesh with two levels therefore adds
  // three entries: itself, then its levels in order.
  levels.back().mLODs.clear();
  for (const FDatasmithMesh& nested : lod.mLODs)
    levels.push_back(nested);
  // From here on lod is no longer read, since growing mLODs can move the very element it refers
  // to.
  for (FDatasmithMesh& level : levels)
    mLODs.push_back(std::move(level));
}

std::array<float, 3> FDatasmithMesh::GetVertex(int32_t index) const {
  const std::size_t i = 3 * checkedIndex(index, mVertices.size() / 3, "GetVertex");
  return {mVertices[i], mVertices[i + 1], mVertices[i + 2]};
}

std::array<int32_t, 4> FDatasmithMesh::GetFace(int32_t index) const {
  const std::size_t i = 4 * checkedIndex(index, mFaces.size() / 4, "GetFace");
  return {mFaces[i], mFaces[i + 1], mFaces[i + 2], mFaces[i + 3]};
}

std::array<float, 3> FDatasmithMesh::GetNormal(int32_t cornerIndex) const {
  const std::size_t i = 3 * checkedIndex(cornerIndex, mNormals.size() / 3, "GetNormal");
  return {mNormals[i], mNormals[i + 1], mNormals[i + 2]};
}

FColor FDatasmithMesh::GetVertexColor(int32_t cornerIndex) const {
  return mColors[checkedIndex(cornerIndex, mColors.size(), "GetVertexColor")];
}

int32_t FDatasmithMesh::GetUVCount(int32_t channelIndex) const {
  return static_cast<int32_t>(channel(channelIndex).uvs.size() / 2);
}

std::array<double, 2> FDatasmithMesh::GetUV(int32_t channelIndex, int32_t index) const {
  const Channel& c = channel(channelIndex);
  const std::size_t i = 2 * checkedIndex(index, c.uvs.size() / 2, "GetUV");
  return {c.uvs[i], c.uvs[i + 1]};
}

std::array<int32_t, 3> FDatasmithMesh::GetFaceUV(int32_t faceIndex, int32_t channelIndex) const {
  const Channel& c = channel(channelIndex);
  const std::size_t i = 3 * checkedIndex(faceIndex, c.faceUVs.size() / 3, "GetFaceUV");
  return {c.faceUVs[i], c.faceUVs[i + 1], c.faceUVs[i + 2]};
}

const FDatasmithMesh& FDatasmithMesh::GetLOD(int32_t index) const {
  // The reference points into the list, so a later AddLOD on this mesh can invalidate it.
  return mLODs[checkedIndex(index, mLODs.size(), "GetLOD")];
}

const std::vector<double>& FDatasmithMesh::uvs(int32_t channelIndex) const {
  return channel(channelIndex).uvs;
}

const std::vector<int32_t>& FDatasmithMesh::faceUVs(int32_t channelIndex) const {
  return channel(channelIndex).faceUVs;
}

const FDatasmithMesh::Channel& FDatasmithMesh::channel(int32_t index) const {
  // Both overloads do the channel check for every method that takes a channel index, so a bad
  // channel is reported as "UV channel" rather than under the caller's name.
  return mChannels[checkedIndex(index, mChannels.size(), "UV channel")];
}

FDatasmithMesh::Channel& FDatasmithMesh::channel(int32_t index) {
  return mChannels[checkedIndex(index, mChannels.size(), "UV channel")];
}

} // namespace unreal::ds
