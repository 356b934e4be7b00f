//===- core/geometry/ExtensionToCoreConversion.cpp - Meshes into the core -===//
#include "GeometryConversion.h"

#include "DecimalText.h"
#include "MeshCleanupReport.h"
#include "core/materials/MaterialImpl.h"
#include "util/BuiltinShaderKeyTable.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/StringConversion.h"
#include "util/Texture.h"
#include "util/TextureInfoHeader.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/Mesh.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Shorter lines have no direction of their own.
constexpr double kLineDirectionLength = 0.0008;

// Reads entry i of a flat x, y, z array: i = 2 gives elements 6, 7 and 8. The index is widened to
// size_t before the multiplication, so 3 * i cannot wrap in 32 bits. There is no range check; the
// caller keeps i below a third of the array's size.
util::Vector3<double> vectorAt(const std::vector<double>& flat, uint32_t i) {
  return {flat[3 * size_t(i)], flat[3 * size_t(i) + 1], flat[3 * size_t(i) + 2]};
}

// Picks a normal for a two-corner record, which has no plane to take one from. Given vertex
// normals win: their sum is normalized. Otherwise the normal is built perpendicular to the line.
// buildFaces calls this before it fills in missing normal indices, so an empty list here means
// that the input gave this line no normals.
util::Vector3<double> computeLineNormal(const std::vector<util::Vector3<double>>& coords,
                                        const std::vector<util::Vector3<double>>& normals, const util::MeshFace& line) {
  if (!line.mNormalIndices.empty()) {
    util::Vector3<double> n = normals[line.mNormalIndices[0]] + normals[line.mNormalIndices[1]];
    n.normalize();
    return n;
  }
  util::Vector3<double> d = coords[line.mVertexIndices[1]] - coords[line.mVertexIndices[0]];
  // This test must come before the normalization: a line with (nearly) equal ends has no usable
  // direction, so it gets the plain up axis.
  if (d.length() < kLineDirectionLength)
    return {0.0, 1.0, 0.0};
  // The subtraction below removes the part of the up axis that lies along d, which is only right
  // for a unit d. For d = (0.6, 0.8, 0) it leaves (-0.48, 0.36, 0), of length 0.6, which
  // normalizes to (-0.8, 0.6, 0).
  d.normalize();
  // The up axis made perpendicular to the line, or the x axis for lines
  // running (nearly) vertically.
  util::Vector3<double> n = util::Vector3<double>(0.0, 1.0, 0.0) - d * d.y;
  // For d = (0, 1, 0) the up axis cancels to zero and could not be normalized. The x axis is then
  // far from parallel to d, so the same projection gives (1, 0, 0).
  if (n.length() < kLineDirectionLength)
    n = util::Vector3<double>(1.0, 0.0, 0.0) - d * d.x;
  n.normalize();
  return n;
}

// An RGBA8 or FLOAT32 colour map without an opacity map of its own is also
// the opacity map, so its alpha takes effect.
util::Material completeOpacityMap(const util::Material& material) {
  const uint64_t diffuseKey = util::BuiltinShaderKeyIds[util::ROW_DIFFUSEMAP];
  const uint64_t opacityKey = util::BuiltinShaderKeyIds[util::ROW_OPACITYMAP];
  uint64_t count = 0;
  const std::shared_ptr<const util::Texture>* diffuse = material.findTextures(diffuseKey, &count);
  if (diffuse == nullptr || count == 0 || !*diffuse || !(*diffuse)->isValid())
    return material;
  // The count is reused for the second lookup, so the colour map's count is gone from here on; the
  // URI lookup below keeps a count of its own.
  const std::shared_ptr<const util::Texture>* opacity = material.findTextures(opacityKey, &count);
  if (opacity != nullptr && count != 0 && *opacity && (*opacity)->isValid())
    return material;

  const std::shared_ptr<const util::Datablock>& info = (*diffuse)->getInfo();
  // A texture without an info block is judged by the default header instead of dereferencing a
  // null pointer.
  const uint8_t* header = info && info->mData != nullptr ? info->mData : util::TextureInfoHeader::getDefault();
  switch (util::TextureInfoHeader::readI32(header, util::TextureInfoHeader::FORMAT)) {
  case 1: // GREY8
  case 2: // GREY16
  case 3: // RGB8
    return material;
  case 4:   // RGBA8
  case 5: { // FLOAT32
    uint64_t uriCount = 0;
    const std::wstring* uris = material.findStrings(diffuseKey, &uriCount);
    util::Material result = material;
    // The colour map's first URI goes along with the texture, so both slots name the same source;
    // without a URI the opacity slot gets an empty string.
    result.setTextureArrayItem(opacityKey, 0, *diffuse, uris != nullptr && uriCount != 0 ? uris[0] : std::wstring());
    return result;
  }
  default: throw std::invalid_argument("invalid pixel format");
  }
}

// Two parallel lists: material i applies from face mStarts[i] up to the face before the next
// start. For a mesh without faces there is one material and no start.
struct MaterialRuns {
  std::vector<util::Material> mMaterials;
  util::IndexList mStarts;
};

// A face continues the current run when it names the run's material or one
// with equal own values; defaults are never compared.
MaterialRuns buildMaterialRuns(const vrdx::Mesh& mesh, const std::vector<util::Material>& materials) {
  // With two different materials and face indices 0, 0, 1, 0 the runs are materials 0, 1, 0
  // starting at faces 0, 2 and 3. A material that returns later opens a new run, because runs
  // describe neighbouring faces and not sets.
  MaterialRuns runs;
  const std::vector<uint32_t>& faceMaterials = mesh.getFaceMaterialIndices();
  const uint32_t faceCount = mesh.getFaceCount();
  uint32_t runIndex = util::kNoIndex;
  for (uint32_t f = 0; f < faceCount; ++f) {
    const uint32_t m = faceMaterials[f];
    // The sentinel test has to stand first, since materials[runIndex] would be read out of range
    // for the first face. On a match by value runIndex stays at the material that opened the run.
    if (runIndex != util::kNoIndex &&
        (m == runIndex || materials[m].getValuesHandle() == materials[runIndex].getValuesHandle()))
      continue;
    runIndex = m;
    runs.mMaterials.push_back(materials[m]);
    runs.mStarts.push_back(f);
  }
  // convert() takes front() of this list even for a mesh without faces, so the list must never be
  // empty. This in turn needs at least one material in the mesh.
  if (runs.mMaterials.empty())
    runs.mMaterials.push_back(materials.front());
  return runs;
}

// Keeps the order of the mesh's material list, so the per-face material indices can be used on the
// result directly. A material of another implementation makes the reference cast throw
// std::bad_cast.
std::vector<util::Material> convertMaterials(const vrdx::Mesh& mesh) {
  std::vector<util::Material> result;
  result.reserve(mesh.getMaterials().size());
  for (const std::shared_ptr<vrdx::Material>& material : mesh.getMaterials())
    result.push_back(completeOpacityMap(dynamic_cast<const vrdx::MaterialImpl&>(*material).getMaterial()));
  return result;
}

void warn(const std::wstring& text, std::wstring* messages) {
  vrdx::LogFormatter(vrd::LOG_WARNING, "%s") % text;
  if (messages != nullptr)
    messages->append(text);
}

// Converts one extension mesh and serves for one convert() call, because the arrays it gathers are
// swapped into the result. It keeps references to the source mesh and to the caller's corner
// counter, so both must outlive it. The counter runs on from mesh to mesh, which makes corner
// numbers unique over a whole conversion.
class MeshConverter {
public:
  MeshConverter(const vrdx::Mesh& mesh, const util::Vector3<double>& shift, std::wstring* messages,
                std::vector<uint32_t>* cornerNumbers, uint32_t& nextCorner)
      : mMesh(mesh), mShift(shift), mMessages(messages), mCornerNumbers(cornerNumbers), mNextCorner(nextCorner),
        mName(util::toUTF8FromUTF16(mesh.getName())) {}

  std::unique_ptr<util::Mesh> convert();

private:
  void copyArrays();
  void buildFaces();
  void addUVLayers(uint32_t f, util::MeshFace& face);
  void buildHoles();
  void dropLinesAndPoints();
  void numberCorners(util::Mesh& mesh);

  const vrdx::Mesh& mMesh;
  const util::Vector3<double> mShift;
  std::wstring* mMessages;
  std::vector<uint32_t>* mCornerNumbers;
  uint32_t& mNextCorner;
  const std::string mName;

  std::vector<util::Vector3<double>> mCoords;
  std::vector<util::Vector3<double>> mNormals;
  std::vector<std::vector<util::Vector2<double>>> mUVSets;
  uint32_t mUVSetCount = 0;
  std::vector<util::MeshFace> mFaces;
  util::IndexList mHoles;
  uint64_t mLineCount = 0;
  uint64_t mPointCount = 0;
  // Per uv set the (0, 0) given to faces without coordinates there.
  uint32_t mZeroUV[util::Mesh::kUVSetCount];
};

// Copies the flat arrays into vectors that the later steps may extend. Only positions are shifted;
// normals are directions and do not change when the mesh is moved.
void MeshConverter::copyArrays() {
  const std::vector<double>& coords = mMesh.getVertexCoords();
  mCoords.resize(coords.size() / 3);
  for (size_t i = 0; i < mCoords.size(); ++i)
    mCoords[i] = util::Vector3<double>(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]) - mShift;
  const std::vector<double>& normals = mMesh.getVertexNormalsCoords();
  mNormals.resize(normals.size() / 3);
  for (size_t i = 0; i < mNormals.size(); ++i)
    mNormals[i] = vectorAt(normals, static_cast<uint32_t>(i));
  // There is a list for each core uv set, empty where the mesh has none. Extension sets beyond the
  // core's limit are not copied.
  mUVSets.resize(util::Mesh::kUVSetCount);
  mUVSetCount = std::min<uint32_t>(mMesh.getUVSetsCount(), util::Mesh::kUVSetCount);
  for (uint32_t k = 0; k < mUVSetCount; ++k) {
    const std::vector<double>& uvs = mMesh.getUVCoords(k);
    std::vector<util::Vector2<double>>& set = mUVSets[k];
    set.resize(uvs.size() / 2);
    for (size_t i = 0; i < set.size(); ++i)
      set[i] = util::Vector2<double>(uvs[2 * i], uvs[2 * i + 1]);
  }
}

// Gives a face an index layer in each uv set that has coordinates. Faces the input left without
// uvs there must have one too, so they point at a shared (0, 0) entry.
void MeshConverter::addUVLayers(uint32_t f, util::MeshFace& face) {
  const uint32_t corners = face.getCornerCount();
  for (uint32_t k = 0; k < util::Mesh::kUVSetCount; ++k) {
    std::vector<util::Vector2<double>>& set = mUVSets[k];
    if (set.empty())
      continue;
    if (k < mUVSetCount && mMesh.getFaceUVCount(f, k) > 0) {
      face.mIndexLayers.setLayer(k, mMesh.getFaceUVIndices(f, k), corners);
      continue;
    }
    // The zero entry is appended once per set and then reused. In a set of 4 coordinates it
    // becomes index 4, and every later face without uvs gets 4 at all its corners. The index must
    // be taken before the append.
    if (mZeroUV[k] == util::kNoIndex) {
      mZeroUV[k] = static_cast<uint32_t>(set.size());
      set.emplace_back(0.0, 0.0);
    }
    face.mIndexLayers.fillLayer(k, corners, mZeroUV[k]);
  }
}

// Builds one record per input face, in input order, so record f is still input face f; holes,
// material runs and corner numbers rely on that. Lines and points are counted on the way and
// sorted out later by convert(). Needs the arrays from copyArrays().
void MeshConverter::buildFaces() {
  const uint32_t faceCount = mMesh.getFaceCount();
  const bool withNormals = !mNormals.empty();
  const size_t givenNormals = mNormals.size();
  std::fill(std::begin(mZeroUV), std::end(mZeroUV), util::kNoIndex);
  mFaces.resize(faceCount);
  for (uint32_t f = 0; f < faceCount; ++f) {
    util::MeshFace& face = mFaces[f];
    const uint32_t corners = mMesh.getFaceVertexCount(f);
    const uint32_t* vertices = mMesh.getFaceVertexIndices(f);
    face.mVertexIndices.assign(vertices, vertices + corners);
    if (withNormals && mMesh.getFaceVertexNormalCount(f) > 0) {
      const uint32_t* normals = mMesh.getFaceVertexNormalIndices(f);
      face.mNormalIndices.assign(normals, normals + mMesh.getFaceVertexNormalCount(f));
    }
    if (corners == 2) {
      ++mLineCount;
      face.mNormal = computeLineNormal(mCoords, mNormals, face);
    } else if (corners == 1) {
      ++mPointCount;
      face.mNormal =
          face.mNormalIndices.empty() ? util::Vector3<double>(0.0, 1.0, 0.0) : mNormals[face.mNormalIndices[0]];
    } else {
      util::computeFaceNormal(mCoords, &face, face.mNormal);
    }
    // In a mesh with normals every record must have normal indices. A quad without them in a mesh
    // of 8 normals gets indices 8, 8, 8, 8 and its face normal is appended as entry 8. The indices
    // are assigned before the append because the old size is the new entry's index.
    if (withNormals && face.mNormalIndices.empty()) {
      face.mNormalIndices.assign(corners, static_cast<uint32_t>(mNormals.size()));
      mNormals.push_back(face.mNormal);
    }
    addUVLayers(f, face);
  }
  // The normal list only grows when a record was filled in, so a changed size is enough to tell
  // that the text is due.
  if (mMessages != nullptr && mNormals.size() != givenNormals)
    mMessages->append(L"Missing vertex normals were set to face normal.\n");
  if (mMessages != nullptr &&
      std::any_of(std::begin(mZeroUV), std::end(mZeroUV), [](uint32_t i) { return i != util::kNoIndex; }))
    mMessages->append(L"Missing texture coordinates were set to (0,0).\n");
}

// Writes the holes as one flat list of groups: the outer face, its holes, then kNoIndex as
// terminator. Face 2 with holes 5 and 6 gives 2, 5, 6, kNoIndex. Faces without holes write no
// group. A material mismatch is only warned about; the hole is recorded all the same.
void MeshConverter::buildHoles() {
  const uint32_t faceCount = mMesh.getFaceCount();
  if (mMesh.getHolesCount() == 0)
    return;
  const std::vector<uint32_t>& faceMaterials = mMesh.getFaceMaterialIndices();
  const std::wstring& name = mMesh.getName();
  for (uint32_t f = 0; f < faceCount; ++f) {
    const uint32_t holeCount = mMesh.getFaceHolesCount(f);
    if (holeCount == 0)
      continue;
    const uint32_t* holes = mMesh.getFaceHolesIndices(f);
    mHoles.push_back(f);
    for (uint32_t j = 0; j < holeCount; ++j) {
      const uint32_t h = holes[j];
      mHoles.push_back(h);
      if (faceMaterials[f] != faceMaterials[h])
        warn(L"mesh '" + name + L"': face " + wideDecimalText(f) + L" has a hole " + wideDecimalText(h) +
                 L" but materials differ. Can lead to incorrect hole handling.\n",
             mMessages);
    }
    mHoles.push_back(util::kNoIndex);
  }
}

// Empties the records of lines and points but leaves them in place. Erasing them would shift the
// later faces, and the hole list, the run starts and numberCorners() all use the input's face
// indices.
void MeshConverter::dropLinesAndPoints() {
  if (mLineCount == 0 && mPointCount == 0)
    return;
  for (util::MeshFace& face : mFaces)
    if (face.getCornerCount() < 3)
      face.clear();
  if (mMessages != nullptr)
    mMessages->append(L"mesh '" + mMesh.getName() + L"': contained " +
                      wideDecimalText(mFaces.size() - mLineCount - mPointCount) + L" faces, " +
                      wideDecimalText(mLineCount) + L" lines and " + wideDecimalText(mPointCount) +
                      L" points - only faces are kept.\n");
}

// Every corner gets the number of the input corner it is, counted over all
// faces of all meshes of the call; corners of dropped records are counted
// too, so the numbers always name input corners.
void MeshConverter::numberCorners(util::Mesh& mesh) {
  const uint32_t faceCount = mMesh.getFaceCount();
  for (uint32_t f = 0; f < faceCount; ++f) {
    util::MeshFace& face = mesh.mFaces[f];
    const uint32_t corners = mMesh.getFaceVertexCount(f);
    if (!face.mVertexIndices.empty()) {
      face.mNormalIndices.resize(corners);
      for (uint32_t c = 0; c < corners; ++c)
        face.mNormalIndices[c] = mNextCorner + c;
    }
    mNextCorner += corners;
  }
}

// Runs the steps in an order they depend on: buildFaces() needs the copied arrays and yields the
// line and point counts that choose the kind of result. A mesh of only lines or only points
// becomes a line or point mesh, both together without polygons throw, and otherwise the polygons
// win. A mesh without faces takes the polygon path.
std::unique_ptr<util::Mesh> MeshConverter::convert() {
  copyArrays();
  buildFaces();
  const std::vector<util::Material> materials = convertMaterials(mMesh);
  MaterialRuns runs = buildMaterialRuns(mMesh, materials);

  const uint64_t faceCount = mFaces.size();
  const uint64_t polygons = faceCount - mLineCount - mPointCount;
  if (faceCount != 0 && polygons == 0) {
    if (mLineCount != 0 && mPointCount != 0)
      throw std::runtime_error("Mesh " + mName + " contains mixed components (0 faces, " + decimalText(mLineCount) +
                               " lines, " + decimalText(mPointCount) + " points), not supported.");
    // A line or point mesh keeps neither normals nor uvs.
    for (util::MeshFace& record : mFaces) {
      record.mNormalIndices.clear();
      record.mIndexLayers = util::FaceIndexLayers();
    }
    const std::vector<util::MeshFace> none;
    std::unique_ptr<util::Mesh> mesh =
        mLineCount != 0 ? std::make_unique<util::Mesh>(mName, mCoords, mFaces, none, runs.mMaterials.front())
                        : std::make_unique<util::Mesh>(mName, mCoords, none, mFaces, runs.mMaterials.front());
    // These records get no numbers, but the counter still moves past their corners, so the numbers
    // of the following meshes stay in step with the input.
    if (mCornerNumbers != nullptr)
      for (uint32_t f = 0; f < faceCount; ++f)
        mNextCorner += mMesh.getFaceVertexCount(f);
    return mesh;
  }

  buildHoles();
  dropLinesAndPoints();
  std::unique_ptr<util::Mesh> mesh =
      util::Mesh::createBySwapping(mName, mCoords, mNormals, mUVSets, mFaces, runs.mMaterials.front(), mHoles);
  if (mCornerNumbers != nullptr) {
    numberCorners(*mesh);
    if (mLineCount != 0 || mPointCount != 0)
      mesh->removeUnusedVertices(nullptr);
  }
  // A single run is already covered by the material given at creation; the per-face starts are
  // needed only from the second run on.
  if (runs.mMaterials.size() > 1)
    mesh->setMaterials(runs.mMaterials, runs.mStarts);
  return mesh;
}

// Averages over all vertices of all meshes together, so a mesh counts by its number of vertices.
// Three vertices at x = 0 in one mesh and one at x = 4 in another give 1, not 2. Whether a face
// uses a vertex makes no difference.
util::Vector3<double> computeCentroid(const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes) {
  util::Vector3<double> sum(0.0, 0.0, 0.0);
  size_t count = 0;
  for (const std::shared_ptr<vrdx::Mesh>& mesh : meshes) {
    const std::vector<double>& coords = mesh->getVertexCoords();
    for (size_t i = 0; i + 2 < coords.size(); i += 3)
      sum += util::Vector3<double>(coords[i], coords[i + 1], coords[i + 2]);
    count += coords.size() / 3;
  }
  // Without vertices there is nothing to centre.
  return count == 0 ? sum : sum * (1.0 / static_cast<double>(count));
}

// A mesh the clean-up left without vertices or records is dropped; both
// tests are made so both texts appear.
bool keepAfterCleanup(const vrdx::Mesh& source, const util::Mesh& mesh, std::wstring* messages) {
  const std::wstring& name = source.getName();
  bool keep = true;
  if (mesh.mVertexCoords.empty()) {
    vrdx::LogFormatter(vrd::LOG_WARNING, "mesh '%ls' does not contain any vertices after cleanup, it is ignored") %
        name;
    if (messages != nullptr)
      messages->append(L"\nmesh '" + name + L"' does not contain any vertices after cleanup, it is ignored");
    keep = false;
  }
  if (mesh.mFaces.empty() && mesh.mLines.empty() && mesh.mPoints.empty()) {
    vrdx::LogFormatter(vrd::LOG_WARNING,
                       "mesh '%ls' does not contain any faces, lines or points after cleanup, it is ignored") %
        name;
    if (messages != nullptr)
      messages->append(L"\nmesh '" + name +
                       L"' does not contain any faces, lines or points after cleanup, it is ignored");
    keep = false;
  }
  return keep;
}

} // namespace

GeometryAssetProxyRef convertMeshesToCoreGeometry(const std::wstring& name,
                                                  const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes,
                                                  double* centroid, std::wstring* messages,
                                                  std::vector<uint32_t>* cornerOrigins, bool cleanup) {
  // A zero shift leaves the vertices where they are when no centroid is asked for. Otherwise one
  // shift is used for all meshes, which keeps their positions relative to each other.
  util::Vector3<double> shift(0.0, 0.0, 0.0);
  if (centroid != nullptr) {
    shift = computeCentroid(meshes);
    centroid[0] = shift.x;
    centroid[1] = shift.y;
    centroid[2] = shift.z;
  }

  std::vector<std::unique_ptr<util::Mesh>> kept;
  uint32_t nextCorner = 0;
  for (const std::shared_ptr<vrdx::Mesh>& source : meshes) {
    std::unique_ptr<util::Mesh> mesh = MeshConverter(*source, shift, messages, cornerOrigins, nextCorner).convert();
    cleanupMesh(name, *mesh, cleanup, messages, cornerOrigins != nullptr);
    // The clean-up has changed the mesh in place, so anything the mesh derived from its earlier
    // state must not be used again.
    mesh->invalidateCaches();
    if (keepAfterCleanup(*source, *mesh, messages))
      kept.push_back(std::move(mesh));
  }
  if (kept.empty())
    throw std::runtime_error("no valid meshes remain in geometry after cleanup");

  // Collects the corner numbers in the order of the kept meshes and their faces. The slots are
  // then cleared, because they hold corner numbers and would be misread as indices of normals.
  // Dropped meshes add nothing here, though their numbers stay used up.
  if (cornerOrigins != nullptr) {
    cornerOrigins->clear();
    for (const std::unique_ptr<util::Mesh>& mesh : kept)
      for (util::MeshFace& face : mesh->mFaces) {
        cornerOrigins->insert(cornerOrigins->end(), face.mNormalIndices.begin(), face.mNormalIndices.end());
        face.mNormalIndices.clear();
        face.mNormalsPerEdge = 0;
      }
  }

  std::vector<util::Mesh*> owned;
  owned.reserve(kept.size());
  for (std::unique_ptr<util::Mesh>& mesh : kept)
    owned.push_back(mesh.get());
  // The meshes stay owned by kept until the proxy exists, so an exception up to this point frees
  // them. Only afterwards are they released, since the proxy now holds the same pointers and they
  // would otherwise be deleted twice.
  GeometryAssetProxyRef proxy(new GeometryAssetProxy(util::toUTF8FromUTF16(name), owned));
  for (std::unique_ptr<util::Mesh>& mesh : kept)
    (void)mesh.release();
  return proxy;
}
