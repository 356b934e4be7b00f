//===- codecs/common/TextureAtlas.cpp - Many materials' textures in one atlas
#include "codecs/common/TextureAtlas.h"

#include "codecs/common/TextureConversions.h"
#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace common {
namespace TextureAtlas {

namespace {

// The slot order fixed in slotTexturesOf is also the order of precedence in
// MaterialComparator::compare: a difference in an earlier slot settles the result before later
// slots are looked at.
constexpr size_t TEXTURE_SLOTS = 7;
using SlotTextures = std::array<TexturePtr, TEXTURE_SLOTS>;

// Maps 0 … 1 to a byte by truncating, not rounding: 0.5 gives 127, and only 1.0 or more gives 255.
// Parameters that land on the same byte count as equal in the comparison.
uint8_t quantize(double v) {
  return static_cast<uint8_t>(std::trunc(std::clamp(v, 0.0, 1.0) * 255.0));
}

SlotTextures slotTexturesOf(const vrdx::Material& m) {
  return {firstUsableTexture(m.diffuseMap()),   firstUsableTexture(m.opacityMap()),
          firstUsableTexture(m.occlusionMap()), firstUsableTexture(m.roughnessMap()),
          firstUsableTexture(m.metallicMap()),  firstUsableTexture(m.emissiveMap()),
          firstUsableTexture(m.normalMap())};
}

// The digest is copied as four words in memory order, which is enough for a consistent ordering.
// Without blind data the words stay zero.
std::array<uint32_t, 4> hashWords(const vrdx::Texture& t) {
  std::array<uint32_t, 4> words{0, 0, 0, 0};
  const void* digest = t.getBlindData(L"/core/MD5Hash");
  if (digest != nullptr)
    std::memcpy(words.data(), digest, sizeof(words));
  return words;
}

// Some order among the slot textures: 0 when they count as the same, else
// negative when \p ta goes first.
int compareSlot(const TexturePtr& ta, const TexturePtr& tb) {
  // Also covers two empty slots, so past the next test both pointers are set.
  if (ta == tb)
    return 0;
  if (!ta || !tb)
    return !ta ? -1 : 1;
  // Larger textures sort first and, at equal area, wider ones: 1024 × 512 comes before 512 × 1024.
  // The digests are read only when the sizes cannot decide.
  const uint32_t areaA = ta->getWidth() * ta->getHeight(), areaB = tb->getWidth() * tb->getHeight();
  if (areaA != areaB)
    return areaA > areaB ? -1 : 1;
  if (ta->getWidth() != tb->getWidth())
    return ta->getWidth() > tb->getWidth() ? -1 : 1;
  const auto wa = hashWords(*ta), wb = hashWords(*tb);
  for (size_t k = 0; k < wa.size(); ++k)
    if (wa[k] != wb[k])
      return wa[k] < wb[k] ? -1 : 1;
  return 0;
}

} // namespace

// Remembers the slot textures of each material, because an ordered container compares the same
// materials again and again. An entry is filled once, so a map changed on a material afterwards is
// not noticed. The const compare writes here, so one comparator must not be used by several
// threads at once.
struct MaterialComparator::Cache {
  struct Entry {
    // Held so that the address cannot be reused by another material.
    std::shared_ptr<vrdx::Material> material;
    SlotTextures textures;
  };
  std::unordered_map<const vrdx::Material*, Entry> entries;

  // The reference stays valid when later insertions rehash the table, since unordered_map never
  // moves its elements. compare relies on this: it holds the reference for one material while
  // looking up the other.
  const SlotTextures& texturesOf(const std::shared_ptr<vrdx::Material>& m) {
    auto it = entries.find(m.get());
    if (it == entries.end())
      it = entries.emplace(m.get(), Entry{m, slotTexturesOf(*m)}).first;
    return it->second.textures;
  }
};

MaterialComparator::MaterialComparator() : mCache(new Cache) {}
// A copy gets a cache of its own, so comparators never write to each other's entries; the
// materials in it are shared, not duplicated.
MaterialComparator::MaterialComparator(const MaterialComparator& other) : mCache(new Cache(*other.mCache)) {}
MaterialComparator& MaterialComparator::operator=(const MaterialComparator& other) {
  if (this != &other)
    mCache.reset(new Cache(*other.mCache));
  return *this;
}
// Defined here because Cache is a complete type only in this source file, and destroying it needs
// the full definition.
MaterialComparator::~MaterialComparator() = default;

// A lexicographic order over textures, roughness, metallic and emissive colour. Two materials for
// which neither order answers true count as the same one. Two different pointers must both be
// non-null, because their maps are read.
bool MaterialComparator::compare(const std::shared_ptr<vrdx::Material>& a,
                                 const std::shared_ptr<vrdx::Material>& b) const {
  // An element must never sort before itself; identical pointers are settled here without touching
  // the cache.
  if (a == b)
    return false;
  const SlotTextures& ta = mCache->texturesOf(a);
  const SlotTextures& tb = mCache->texturesOf(b);
  for (size_t s = 0; s < TEXTURE_SLOTS; ++s) {
    const int c = compareSlot(ta[s], tb[s]);
    if (c != 0)
      return c < 0;
  }
  // Compared as bytes, so differences that would vanish in an 8-bit texture do not separate
  // materials: 0.500 and 0.501 both become 127.
  const uint8_t ra = quantize(a->roughness()), rb = quantize(b->roughness());
  if (ra != rb)
    return ra < rb;
  const uint8_t ma = quantize(a->metallic()), mb = quantize(b->metallic());
  if (ma != mb)
    return ma < mb;
  const std::vector<double>& ea = a->emissiveColor();
  const std::vector<double>& eb = b->emissiveColor();
  // Settling unequal lengths first makes every index into ea below valid for eb too.
  if (ea.size() != eb.size())
    return ea.size() < eb.size();
  for (size_t k = 0; k < 3 && k < ea.size(); ++k) {
    const uint8_t qa = quantize(ea[k]), qb = quantize(eb[k]);
    if (qa != qb)
      return qa < qb;
  }
  return false;
}

// Bounds the first coordinate set and shifts the box by whole units until its minimum lies in [0,
// 1). A range of 2.25 … 2.75 becomes 0.25 … 0.75, while −0.25 … 0.5 becomes 0.75 … 1.5 and so
// still shows that the texture repeats. A mesh without coordinates gets the unit square.
vrdx::BoundingBox computeUVBoundingBox(const vrdx::Mesh& mesh) {
  if (mesh.getUVSetsCount() == 0 || mesh.getUVCoords(0).size() < 2) {
    const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 0};
    return vrdx::BoundingBox(lo, hi);
  }
  const std::vector<double>& uvs = mesh.getUVCoords(0);
  vrdx::BoundingBox box;
  // The bound i + 1 skips a trailing value that has no partner.
  for (size_t i = 0; i + 1 < uvs.size(); i += 2)
    box.add(uvs[i], uvs[i + 1], 0.0);
  box.translate({-std::floor(box.getMin()[0]), -std::floor(box.getMin()[1]), 0.0});
  return box;
}

namespace {

using Vec3 = std::array<double, 3>;

Vec3 sub(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 scaled(const Vec3& a, double s) {
  return {a[0] * s, a[1] * s, a[2] * s};
}
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double length(const Vec3& a) {
  return std::sqrt(dot(a, a));
}

// Inverts \p m in place (Gauss-Jordan with partial pivoting); answers the
// determinant, 0 when the matrix is singular.
double invert4(std::array<std::array<double, 4>, 4>& m) {
  // Starts as the identity and receives every row operation applied to m, so it holds the inverse
  // once m has been reduced to the identity.
  std::array<std::array<double, 4>, 4> inv{};
  for (int i = 0; i < 4; ++i)
    inv[i][i] = 1.0;
  double det = 1.0;
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    // Taking the largest remaining entry of the column as pivot limits rounding errors.
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
        pivot = r;
    // A zero here means that the whole rest of the column is zero. m is left partly reduced in
    // that case, so a caller must not use it after a 0 result.
    if (m[pivot][col] == 0.0)
      return 0.0;
    if (pivot != col) {
      std::swap(m[pivot], m[col]);
      std::swap(inv[pivot], inv[col]);
      // Each exchange of two rows flips the sign of the determinant.
      det = -det;
    }
    // Kept in a variable because the loop below overwrites m[col][col] at k == col; the
    // determinant is the product of these pivots.
    const double p = m[col][col];
    det *= p;
    for (int k = 0; k < 4; ++k) {
      m[col][k] /= p;
      inv[col][k] /= p;
    }
    for (int r = 0; r < 4; ++r)
      if (r != col && m[r][col] != 0.0) {
        // Saved for the same reason: the entry itself becomes zero when k reaches col.
        const double f = m[r][col];
        for (int k = 0; k < 4; ++k) {
          m[r][k] -= f * m[col][k];
          inv[r][k] -= f * inv[col][k];
        }
      }
  }
  m = inv;
  return det;
}

// The world length per texture unit of one triangle whose texture mapping is
// degenerate along the usual formula: from the gradient of the coordinate
// within the triangle's plane.
std::array<double, 2> degenerateFaceScale(const std::array<Vec3, 3>& p, const std::array<double, 3>& u,
                                          const std::array<double, 3>& v) {
  // The length of this normal is twice the triangle's area; a triangle collapsed to a line or
  // point has no plane to work in and reports 0 for both axes.
  const Vec3 n = cross(sub(p[1], p[0]), sub(p[2], p[0]));
  const double nLength = length(n);
  if (nLength <= 1e-25)
    return {0.0, 0.0};
  const Vec3 unit = scaled(n, 1.0 / nLength);
  // The columns are the three corners, each with a 1 below, and the unit normal with a 0 below.
  // The matrix turns corner weights plus an offset along the normal into a position, so its
  // inverse turns a position into corner weights.
  std::array<std::array<double, 4>, 4> m{};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col)
      m[row][col] = p[col][row];
    m[row][3] = unit[row];
  }
  m[3] = {1.0, 1.0, 1.0, 0.0};
  // The magnitude equals nLength, so triangles whose doubled area is at most 1e-4 are dropped here
  // as well.
  const double det = invert4(m);
  if (std::fabs(det) <= 1e-4)
    return {0.0, 0.0};
  std::array<double, 2> result{0.0, 0.0};
  const std::array<const std::array<double, 3>*, 2> coords{&u, &v};
  for (size_t c = 0; c < 2; ++c) {
    const auto& cv = *coords[c];
    Vec3 g;
    // Row i of the inverse holds the gradient of corner i's weight in its first three columns.
    // Weighting the rows with the corner values gives the gradient of the texture coordinate in
    // space.
    for (int j = 0; j < 3; ++j)
      g[j] = cv[0] * m[0][j] + cv[1] * m[1][j] + cv[2] * m[2][j];
    const double gLength = length(g);
    // The coordinate is constant over the triangle; its scale stays 0.
    if (gLength == 0.0)
      continue;
    // The double cross product removes any part along the normal and leaves the gradient's
    // direction within the plane.
    const Vec3 d = cross(cross(unit, scaled(g, 1.0 / gLength)), unit);
    const double dLength = length(d);
    if (dLength <= 1e-25)
      continue;
    // How fast the coordinate changes per world unit along the plane. Its reciprocal is the world
    // length of one texture unit: a change of 0.5 per world unit gives 2. Very flat changes keep
    // the result 0 rather than producing a huge length.
    const double projected = std::fabs(dot(g, d) / dLength);
    if (projected > 1e-4)
      result[c] = 1.0 / projected;
  }
  return result;
}

} // namespace

// Estimates the world length of one texture unit along u and v as the mean over the third of the
// triangles that cover the most texture area, so that slivers in texture space do not distort it.
// Both values are 0 without coordinates or usable triangles.
std::array<double, 2> computeUVScale(const vrdx::Mesh& mesh) {
  if (mesh.getUVSetsCount() == 0)
    return {0.0, 0.0};
  const std::vector<double>& uvs = mesh.getUVCoords(0);
  const std::vector<double>& xyz = mesh.getVertexCoords();
  struct Face {
    double key;
    uint32_t index;
  };
  std::vector<Face> faces;
  const uint32_t faceCount = mesh.getFaceCount();
  for (uint32_t f = 0; f < faceCount; ++f) {
    if (mesh.getFaceUVCount(f, 0) != 3 || mesh.getFaceVertexCount(f) < 3)
      continue;
    const uint32_t* t = mesh.getFaceUVIndices(f, 0);
    // The largest index must have both its u and its v in the array; otherwise the face is left
    // out.
    if (size_t(std::max({t[0], t[1], t[2]})) * 2 + 1 >= uvs.size())
      continue;
    const double u0 = uvs[2 * t[0]], v0 = uvs[2 * t[0] + 1];
    const double u1 = uvs[2 * t[1]], v1 = uvs[2 * t[1] + 1];
    const double u2 = uvs[2 * t[2]], v2 = uvs[2 * t[2] + 1];
    // The key is twice the triangle's area in texture space; the sign, which only tells the
    // winding, is dropped.
    faces.push_back({std::fabs((v1 - v0) * (u2 - u0) - (v2 - v0) * (u1 - u0)), f});
  }
  // A third, rounded up: 7 faces keep 3, 1 face keeps 1 and none keeps 0. nth_element merely moves
  // the largest keys to the front, which suffices because the kept faces are summed without regard
  // to order.
  const size_t kept = (faces.size() + 2) / 3;
  if (kept < faces.size())
    std::nth_element(faces.begin(), faces.begin() + kept, faces.end(),
                     [](const Face& a, const Face& b) { return a.key > b.key; });
  double su = 0.0, sv = 0.0;
  for (size_t k = 0; k < kept; ++k) {
    const uint32_t f = faces[k].index;
    const uint32_t* t = mesh.getFaceUVIndices(f, 0);
    const uint32_t* vi = mesh.getFaceVertexIndices(f);
    std::array<Vec3, 3> p;
    std::array<double, 3> u, v;
    for (int c = 0; c < 3; ++c) {
      p[c] = {xyz[3 * size_t(vi[c])], xyz[3 * size_t(vi[c]) + 1], xyz[3 * size_t(vi[c]) + 2]};
      u[c] = uvs[2 * size_t(t[c])];
      v[c] = uvs[2 * size_t(t[c]) + 1];
    }
    // The same determinant as in the key, now with its sign; near zero the division below would
    // blow up, so such faces take the gradient route.
    const double d = (v[1] - v[0]) * (u[2] - u[0]) - (v[2] - v[0]) * (u[1] - u[0]);
    if (std::fabs(d) > 1e-4) {
      const Vec3 e1 = sub(p[1], p[0]), e2 = sub(p[2], p[0]);
      // The edges are combined so that one coordinate cancels out, which leaves the world vector
      // of one unit step in the other. With edges of length 2 along x and y mapped to the unit u
      // and v axes, d is −1 and both lengths come out as 2.
      su += std::fabs(length(sub(scaled(e1, v[2] - v[0]), scaled(e2, v[1] - v[0]))) / d);
      sv += std::fabs(length(sub(scaled(e1, u[2] - u[0]), scaled(e2, u[1] - u[0]))) / d);
    } else {
      const auto s = degenerateFaceScale(p, u, v);
      su += s[0];
      sv += s[1];
    }
  }
  // With one face the sums already are the mean, and with none they are 0; dividing only above 1
  // avoids 0 / 0.
  if (kept > 1)
    return {su / double(kept), sv / double(kept)};
  return {su, sv};
}

namespace {

// Pixels begin up to but not including end.
struct CutRange {
  uint32_t begin, end;
};

// Turns a coordinate range into the pixels it touches, rounding outwards: 0.1 … 0.5 of 256 pixels
// gives [25, 128). Above 1 the texture wraps around, so all of it is needed.
CutRange cutRange(uint32_t extent, double lo, double hi) {
  if (hi > 1.0)
    return {0, extent};
  const double a = std::floor(extent * std::max(lo, 0.0)), b = std::ceil(extent * hi);
  auto clampSide = [extent](double x) { return x <= 0.0 ? 0u : x >= extent ? extent : uint32_t(x); };
  const uint32_t ia = clampSide(a), ib = clampSide(b);
  // A range without width still needs a pixel: 0.5 … 0.5 of 256 gives [128, 129), and 1.0 … 1.0,
  // which has no pixel to its right, gives [255, 256).
  if (ia == ib)
    return ib + 1 <= extent ? CutRange{ia, ib + 1} : CutRange{ia == 0 ? 0 : ia - 1, ib};
  return {ia, ib};
}

// The mean of the gathered scales; a count of 0 or 1 returns the sum itself, without a division.
double worldScaleOf(const AtlasRegion& region) {
  return region.uvScaleCount > 1 ? region.uvScaleSum / double(region.uvScaleCount) : region.uvScaleSum;
}

} // namespace

// Reduces each region's textures to the part its coordinates use. Each region appends exactly one
// scale and one view per channel, cut or not, because the lists are later matched by index.
ChannelViews createCutViews(const std::vector<AtlasRegion>& regions) {
  ChannelViews result;
  for (auto& list : result.views)
    list.reserve(regions.size());
  result.regionScales.reserve(regions.size());
  for (const AtlasRegion& region : regions) {
    const MaterialViews views = createMaterialViews(region.material);
    const auto& lo = region.uvBox.getMin();
    const auto& hi = region.uvBox.getMax();
    bool cut = false;
    // When both axes wrap nothing can be cut. Otherwise the diffuse view's size alone decides
    // whether the region is cut, and the other channels follow that decision.
    if (hi[0] <= 1.0 || hi[1] <= 1.0) {
      const TextureViewPtr& v0 = views[DIFFUSE_OPACITY];
      const CutRange ru = cutRange(v0->width(), lo[0], hi[0]);
      const CutRange rv = cutRange(v0->height(), lo[1], hi[1]);
      cut = !(ru.begin == 0 && ru.end == v0->width() && rv.begin == 0 && rv.end == v0->height());
    }
    const double scale = worldScaleOf(region);
    if (!cut) {
      result.regionScales.push_back(scale);
      for (size_t c = 0; c < CHANNEL_COUNT; ++c)
        result.views[c].push_back(views[c]);
      continue;
    }
    // The cut texture covers only the box's share of a repetition, so the world length shrinks
    // with the larger side: a box of 0.25 × 0.5 halves the scale.
    result.regionScales.push_back(scale * std::max(hi[0] - lo[0], hi[1] - lo[1]));
    for (size_t c = 0; c < CHANNEL_COUNT; ++c) {
      const TextureViewPtr& view = views[c];
      // A constant view looks the same in any part, so it is passed on whole.
      if (view->isDefault()) {
        result.views[c].push_back(view);
        continue;
      }
      // Computed anew for each channel, since its texture may differ in size from the diffuse one.
      const CutRange ru = cutRange(view->width(), lo[0], hi[0]);
      const CutRange rv = cutRange(view->height(), lo[1], hi[1]);
      result.views[c].push_back(createCutView(view, ru.begin, ru.end, rv.begin, rv.end));
    }
  }
  return result;
}

// Finds how far a channel's atlas can shrink against the layout. Each region asks for the larger
// of its two side ratios, the smallest request decides, and the result is rounded up to a power of
// two: 300 pixels in a region of 1024 ask for 0.29 and yield 0.5. Starting at 1 keeps the atlas
// from growing past the layout. Region sides must not be 0.
double computeScale(const std::vector<TextureViewPtr>& views, const std::vector<Dimension>& regionSizes) {
  double m = 1.0;
  for (size_t i = 0; i < views.size() && i < regionSizes.size(); ++i)
    m = std::min(m, std::max(double(views[i]->width()) / double(regionSizes[i].width),
                             double(views[i]->height()) / double(regionSizes[i].height)));
  return std::pow(2.0, std::ceil(std::log2(m)));
}

namespace {

// Neighbouring cells share a border coordinate, and rounding it through this one function keeps
// them adjacent after scaling, without gap or overlap.
uint32_t roundScaled(uint32_t value, double s) {
  return static_cast<uint32_t>(std::llround(double(value) * s));
}

// Compares the given bytes of each view's first pixel. That describes a whole texture only if it
// has one colour, so channelNeedsAtlas asks after allConstant has held. Fewer than two views
// always agree, and a byte past the end of a buffer counts as 0.
bool firstPixelsAgree(const std::vector<TextureViewPtr>& views, std::initializer_list<uint8_t> channels) {
  if (views.size() < 2)
    return true;
  std::vector<uint8_t> first;
  for (size_t i = 0; i < views.size(); ++i) {
    const TexturePtr t = views[i]->getTexture();
    const uint8_t* p = t->getBuffer();
    std::vector<uint8_t> bytes;
    for (uint8_t c : channels)
      bytes.push_back(t->getBufferSize() > c ? p[c] : 0);
    if (i == 0)
      first = std::move(bytes);
    else if (bytes != first)
      return false;
  }
  return true;
}

bool allConstant(const std::vector<TextureViewPtr>& views) {
  return std::all_of(views.begin(), views.end(), [](const TextureViewPtr& v) { return v->isDefault(); });
}

// A channel of constant views needs an atlas only if the constants differ between regions, which
// is tested for roughness/metallic and emissive. Constant diffuse and normal channels get one only
// by force.
bool channelNeedsAtlas(const std::vector<TextureViewPtr>& views, uint32_t channel, bool force) {
  if (force || !allConstant(views))
    return true;
  if (channel == ROUGHNESS_METALLIC)
    return !sameRoughnessMetallic(views);
  if (channel == EMISSIVE)
    return !sameFirstColor(views);
  return false;
}

// Copies the texture centred into its cell and repeats its edge pixels into
// the rest of the cell (corners take the corner pixel). Everything is clipped
// to the cell and to the atlas, so a texture larger than its cell is cut
// rather than written over its neighbours.
void copyRegionWithBorder(const vrdx::Texture& texture, const AtlasPlacement& cell, uint8_t* atlas, uint32_t atlasWidth,
                          uint32_t atlasHeight, uint32_t atlasBytes) {
  const uint32_t w = texture.getWidth(), h = texture.getHeight();
  const uint32_t d = vrdx::Texture::getBytesPerPixel(texture.getFormat());
  if (w == 0 || h == 0 || cell.x1 <= cell.x0 || cell.y1 <= cell.y0)
    return;
  // The free space in the cell, signed because the texture may be larger than the cell.
  const int64_t gx = int64_t(cell.x1 - cell.x0) - w, gy = int64_t(cell.y1 - cell.y0) - h;
  // An odd rest goes to the right and bottom: 27 pixels in a cell of 32 leave 2 before and 3
  // after. An oversized texture starts at the cell's corner and loses its right and bottom parts.
  const int64_t left = gx > 0 ? gx / 2 : 0, top = gy > 0 ? gy / 2 : 0;
  const int64_t tx = int64_t(cell.x0) + left, ty = int64_t(cell.y0) + top; // texture origin in the atlas
  const uint32_t cx1 = std::min(cell.x1, atlasWidth), cy1 = std::min(cell.y1, atlasHeight);
  const uint8_t* src = texture.getBuffer();
  for (uint32_t ay = cell.y0; ay < cy1; ++ay) {
    // Rows above or below the texture are clamped to its first or last row, which creates the
    // vertical border.
    const int64_t j = std::clamp<int64_t>(int64_t(ay) - ty, 0, int64_t(h) - 1);
    const uint8_t* row = src + size_t(j) * w * d;
    uint8_t* out = atlas + (size_t(ay) * atlasWidth + cell.x0) * atlasBytes;
    // The step is missing from the loop header because a copied span advances by many pixels and a
    // border pixel by one.
    for (uint32_t ax = cell.x0; ax < cx1;) {
      const int64_t i = int64_t(ax) - tx;
      // Whole spans can be copied only when both formats have the same pixel size; otherwise every
      // pixel takes the path below.
      if (i >= 0 && i < int64_t(w) && d == atlasBytes) {
        // The inner span of the row in one copy.
        const uint32_t span = uint32_t(std::min<int64_t>(int64_t(w) - i, int64_t(cx1) - ax));
        std::memcpy(out, row + size_t(i) * d, size_t(span) * d);
        out += size_t(span) * d;
        ax += span;
        continue;
      }
      const uint8_t* pixel = row + size_t(std::clamp<int64_t>(i, 0, int64_t(w) - 1)) * d;
      // Converts between pixel sizes: a missing alpha byte becomes 255, surplus source bytes are
      // dropped.
      for (uint32_t k = 0; k < atlasBytes; ++k)
        out[k] = k < d ? pixel[k] : 255;
      out += atlasBytes;
      ++ax;
    }
  }
}

// Indexed by channel number, as is CHANNEL_TYPES, so both must keep the order of the AtlasChannel
// values.
const wchar_t* const CHANNEL_SUFFIXES[CHANNEL_COUNT] = {L"DiffuseAtlas", L"RoughnessMetallicAtlas", L"EmissiveAtlas",
                                                        L"NormalAtlas"};
const wchar_t* const CHANNEL_TYPES[CHANNEL_COUNT] = {L"Diffuse", L"Occlusion-Roughness-Metallic", L"Emissive",
                                                     L"Normal"};

TexturePtr buildAtlasTexture(const std::vector<TextureViewPtr>& views, const AtlasLayout& layout, uint32_t channel,
                             bool force, const std::wstring& name) {
  // A null texture tells callers that the channel has no atlas; describeAtlases skips it.
  if (!channelNeedsAtlas(views, channel, force))
    return nullptr;
  // One factor for the whole channel, applied to atlas, regions and cells alike: 2048 at 0.25
  // becomes 512. Relative positions stay the same, so one mapping per region serves every channel.
  const double s = computeScale(views, layout.regionSizes);
  const uint32_t width = roundScaled(layout.width, s), height = roundScaled(layout.height, s);

  // Entries of regions that are not on page 0 stay null and are skipped when drawing.
  std::vector<TexturePtr> fitted(views.size());
  bool anyAlpha = false;
  for (size_t i = 0; i < views.size() && i < layout.regionSizes.size(); ++i) {
    if (layout.placements[i].page != 0)
      continue;
    // At least one pixel: a resize to nothing is impossible, and the copy
    // clips whatever does not fit the cell.
    const Dimension size{std::max(1u, roundScaled(layout.regionSizes[i].width, s)),
                         std::max(1u, roundScaled(layout.regionSizes[i].height, s)), 0};
    const TextureViewPtr& view = views[i];
    fitted[i] = view->width() == size.width && view->height() == size.height ? view->getTexture()
                                                                             : scaleTexture(view->getTexture(), size);
    // A single RGBA8 texture makes the whole diffuse atlas RGBA8. The format is therefore known
    // only after all textures have been fitted, which is why fitting and drawing are separate
    // loops.
    anyAlpha = anyAlpha || fitted[i]->getFormat() == vrdx::Texture::RGBA8;
  }
  const vrdx::Texture::PixelFormat format =
      channel == DIFFUSE_OPACITY && anyAlpha ? vrdx::Texture::RGBA8 : vrdx::Texture::RGB8;
  const uint32_t b = vrdx::Texture::getBytesPerPixel(format);
  const size_t bytes = size_t(width) * height * b;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[bytes]());
  // Pixels outside all cells should read as an undisturbed normal rather than as zeros. The step
  // of 3 holds because only the diffuse channel can have four bytes per pixel.
  if (channel == NORMAL)
    for (size_t p = 0; p + 2 < bytes; p += 3) {
      buffer[p] = 127;
      buffer[p + 1] = 127;
      buffer[p + 2] = 255;
    }
  for (size_t i = 0; i < fitted.size(); ++i) {
    if (!fitted[i])
      continue;
    const AtlasPlacement& p = layout.placements[i];
    const AtlasPlacement scaledCell{p.page, roundScaled(p.x0, s), roundScaled(p.x1, s), roundScaled(p.y0, s),
                                    roundScaled(p.y1, s)};
    copyRegionWithBorder(*fitted[i], scaledCell, buffer.get(), width, height, b);
  }
  return createRawTexture(buffer, width, height, format, name);
}

TexturePtr onePixel(uint8_t r, uint8_t g, uint8_t b) {
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[3]{r, g, b});
  return createRawTexture(buffer, 1, 1, vrdx::Texture::RGB8, L"");
}

} // namespace

std::shared_ptr<vrdx::Texture> renderAtlasTexture(const AtlasLayout& layout, const ChannelViews& views,
                                                  AtlasChannel channel, bool force, const std::wstring& namePrefix) {
  return buildAtlasTexture(views.views[channel], layout, channel, force, namePrefix + CHANNEL_SUFFIXES[channel]);
}

AtlasSet writeAtlases(const AtlasLayout& layout, const ChannelViews& views, const std::vector<AtlasRegion>& regions,
                      bool force, const std::wstring& namePrefix) {
  AtlasSet result;
  if (regions.empty()) {
    // Without regions each channel gets a single neutral pixel, in channel order: white, full
    // occlusion and roughness bytes with zero metallic, black, and a flat normal. The mappings
    // stay empty.
    result.textures = {onePixel(255, 255, 255), onePixel(255, 255, 0), onePixel(0, 0, 0), onePixel(127, 127, 255)};
    return result;
  }
  // Regions the packer could not fit on the one page have coordinates of
  // another page: drawing them would overwrite page-0 regions.
  const size_t leftOut = size_t(std::count_if(layout.placements.begin(), layout.placements.end(),
                                              [](const AtlasPlacement& p) { return p.page != 0; }));
  if (leftOut > 0)
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "TextureAtlas: %1% regions did not fit on the atlas page and were left out") %
        leftOut;
  for (uint32_t c = 0; c < CHANNEL_COUNT; ++c)
    result.textures[c] = buildAtlasTexture(views.views[c], layout, c, force, namePrefix + CHANNEL_SUFFIXES[c]);
  // The coordinate scales and offsets come from the diffuse views.
  result.mappings = mapRegions(regions, views.views[DIFFUSE_OPACITY], layout);
  return result;
}

// Gives each region's texture rectangle, without the border, as fractions of the atlas. With an
// atlas of 2048, a cell 0 … 256 and a region 212 wide, the gap is 44, so u runs from 22 / 2048 to
// 234 / 2048.
std::vector<RegionMapping> mapRegions(const std::vector<AtlasRegion>& regions,
                                      const std::vector<TextureViewPtr>& channel0Views, const AtlasLayout& layout) {
  std::vector<RegionMapping> result;
  result.reserve(regions.size());
  const float atlasW = float(layout.width), atlasH = float(layout.height);
  for (size_t i = 0; i < regions.size() && i < layout.placements.size() && i < channel0Views.size(); ++i) {
    const AtlasPlacement& p = layout.placements[i];
    const Dimension& size = layout.regionSizes[i];
    const int64_t gx = int64_t(p.x1 - p.x0) - size.width, gy = int64_t(p.y1 - p.y0) - size.height;
    // Rounds down for negative gaps as well, where plain division would round towards zero: −3
    // gives −2. For positive gaps this is the same centring as in copyRegionWithBorder.
    const int64_t left = gx >= 0 ? gx / 2 : -((-gx + 1) / 2), top = gy >= 0 ? gy / 2 : -((-gy + 1) / 2);
    RegionMapping m;
    m.material = regions[i].material;
    m.uMin = double(float(int64_t(p.x0) + left) / atlasW);
    m.uMax = double(float(int64_t(p.x1) - (gx - left)) / atlasW);
    m.vMin = double(float(int64_t(p.y0) + top) / atlasH);
    m.vMax = double(float(int64_t(p.y1) - (gy - top)) / atlasH);
    const TextureViewPtr& view = channel0Views[i];
    m.scaleU = view->scaleU();
    m.offsetU = view->offsetU();
    m.scaleV = view->scaleV();
    m.offsetV = view->offsetV();
    result.push_back(m);
  }
  return result;
}

namespace {

using ReportValue = std::function<std::wstring(const vrdx::Texture&, const TextureInfo&)>;

std::wstring number(int64_t v) {
  return std::to_wstring(v);
}

// Ordered by key: the descriptions list the entries in this order.
const std::map<std::wstring, ReportValue>& reportTable() {
  // Built on first use and kept, as the entries hold no state of their own.
  static const std::map<std::wstring, ReportValue> table{
      {L"Patch Position",
       [](const vrdx::Texture& t, const TextureInfo& info) {
         // Converts back to pixels of this channel's atlas, which may be smaller than the layout:
         // 22 / 2048 is pixel 22 at a width of 2048, but 5.5, rounded to 6, at 512.
         return number(std::llround(t.getWidth() * info.uMin)) + L"," + number(std::llround(t.getHeight() * info.vMin));
       }},
      {L"Patch Size",
       [](const vrdx::Texture& t, const TextureInfo& info) {
         return number(std::llround(t.getWidth() * (info.uMax - info.uMin))) + L"x" +
                number(std::llround(t.getHeight() * (info.vMax - info.vMin)));
       }},
      {L"Source Size",
       [](const vrdx::Texture&, const TextureInfo& info) { return number(info.width) + L"x" + number(info.height); }},
      {L"Source Texture Name", [](const vrdx::Texture&, const TextureInfo& info) { return info.name; }}};
  return table;
}

// Turns a failed builder call into an exception, so a description is never returned half filled.
void check(vrd::Status status) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status);
}

} // namespace

std::array<AttributeMapBuilderPtr, CHANNEL_COUNT> describeAtlases(const AtlasSet& atlases) {
  std::array<std::vector<TextureInfo>, CHANNEL_COUNT> infos;
  for (const RegionMapping& m : atlases.mappings) {
    // Built afresh from the material, so the reported source sizes are those of the uncut
    // textures.
    const MaterialViews views = createMaterialViews(m.material);
    // The initializer is positional and lists each maximum before its minimum.
    for (size_t c = 0; c < CHANNEL_COUNT; ++c)
      infos[c].push_back(TextureInfo{views[c]->name(), views[c]->width(), views[c]->height(), m.uMax, m.uMin, m.vMax,
                                     m.vMin, m.scaleU, m.offsetU, m.scaleV, m.offsetV});
  }
  std::array<AttributeMapBuilderPtr, CHANNEL_COUNT> result;
  for (size_t c = 0; c < CHANNEL_COUNT; ++c) {
    const TexturePtr& texture = atlases.textures[c];
    // The builder stays null for a channel without an atlas, so callers must test it.
    if (!texture)
      continue;
    AttributeMapBuilderPtr builder(vrd::AttributeMapBuilder::create());
    check(builder->setString(L"Type", CHANNEL_TYPES[c]));
    const std::wstring atlasSize = number(texture->getWidth()) + L"x" + number(texture->getHeight());
    check(builder->setString(L"Atlas Size", atlasSize.c_str()));
    const auto& table = reportTable();
    if (infos[c].size() == 1) {
      check(
          builder->setString(L"Source Texture Name", table.at(L"Source Texture Name")(*texture, infos[c][0]).c_str()));
      check(builder->setString(L"Source Size", table.at(L"Source Size")(*texture, infos[c][0]).c_str()));
    } else {
      // Reached for several regions and for none, which reports a count of 0. Each table entry
      // becomes one array with a value per region, all in the order of the mappings.
      check(builder->setInt(L"Subtexture Count", int32_t(infos[c].size())));
      for (const auto& entry : table) {
        std::vector<std::wstring> values;
        values.reserve(infos[c].size());
        for (const TextureInfo& info : infos[c])
          values.push_back(entry.second(*texture, info));
        // Pointers are collected only once values is complete, because a growing vector could move
        // the strings they point into; values must also outlive the setStringArray call.
        std::vector<const wchar_t*> pointers;
        for (const std::wstring& v : values)
          pointers.push_back(v.c_str());
        check(builder->setStringArray(entry.first.c_str(), pointers.data(), pointers.size()));
      }
    }
    result[c] = std::move(builder);
  }
  return result;
}

bool needsAtlas(const AtlasState& state, AtlasChannel channel) {
  return channelNeedsAtlas(state.views.views[channel], channel, state.force);
}

// Predicts the size buildAtlasTexture will produce without drawing anything. Both must use the
// same factor and rounding; 0 × 0 means no atlas.
Dimension scaledSize(const AtlasState& state, AtlasChannel channel) {
  if (!needsAtlas(state, channel))
    return Dimension{0, 0, 0};
  const double s = computeScale(state.views.views[channel], state.layout.regionSizes);
  return Dimension{roundScaled(state.layout.width, s), roundScaled(state.layout.height, s), 0};
}

// The first byte, occlusion, is deliberately absent from the comparison.
bool sameRoughnessMetallic(const std::vector<TextureViewPtr>& views) {
  return firstPixelsAgree(views, {1, 2});
}

bool sameFirstColor(const std::vector<TextureViewPtr>& views) {
  return firstPixelsAgree(views, {0, 1, 2});
}

void accumulateAtlasGroups(const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes,
                           const std::vector<std::shared_ptr<vrdx::Material>>& materials, AtlasGroups& groups) {
  // Checked before the loop, so a mismatch leaves the groups untouched.
  if (meshes.size() != materials.size())
    throw std::invalid_argument("accumulateAtlasGroups: one material per mesh expected");
  for (size_t i = 0; i < meshes.size(); ++i) {
    if (meshes[i] == nullptr)
      continue;
    const vrdx::BoundingBox uvBox = computeUVBoundingBox(*meshes[i]);
    const std::array<double, 2> scales = computeUVScale(*meshes[i]);
    // Groups already present are extended, so the function can be called repeatedly to gather
    // meshes from several sources.
    const auto found = groups.find(materials[i]);
    if (found == groups.end()) {
      double positiveSum = 0.0;
      int positiveCount = 0;
      // An axis without a usable scale is left out instead of pulling the mean down: (2, 0) starts
      // the group with 2, not 1.
      for (const double scale : scales)
        if (scale > 0.0) {
          positiveSum += scale;
          ++positiveCount;
        }
      AtlasGroup group;
      group.uvBox = uvBox;
      group.uvScaleSum = positiveCount > 0 ? positiveSum / positiveCount : 0.0;
      group.count = 1;
      groups.emplace(materials[i], std::move(group));
    } else {
      // The boxes were each shifted to start in [0, 1) before being joined: 0.25 … 0.5 and 0.5 …
      // 0.75 become 0.25 … 0.75. Sum and count grow together so that their quotient stays a mean
      // per mesh.
      found->second.uvBox.add(uvBox);
      found->second.uvScaleSum += 0.5 * (scales[0] + scales[1]);
      ++found->second.count;
    }
  }
}

} // namespace TextureAtlas
} // namespace common
