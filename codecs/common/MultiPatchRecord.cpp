//===- codecs/common/MultiPatchRecord.cpp - Shape-buffer MultiPatch records ===//
#include "codecs/common/MultiPatchRecord.h"

#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/StatusException.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace common {
namespace mpr {

namespace {

// Shape buffers come from rule packages and hosts: every count, array and
// offset is checked against what the stream holds before it is used.
[[noreturn]] void refuse(const char* field) {
  throw vrdx::StatusException(vrd::STATUS_FILE_READ_FAILED, std::string("MultiPatch record: invalid ") + field);
}

// Finds the absolute size by seeking to the end and back, so the caller's read position is kept.
// tellg() answers -1 on a failed stream, and the sign checks catch that before the cast could turn
// it into a huge limit.
uint64_t streamEnd(std::istream& stream) {
  const std::streampos current = stream.tellg();
  stream.seekg(0, std::ios::end);
  const std::streampos end = stream.tellg();
  stream.seekg(current);
  if (!stream || current < 0 || end < 0)
    refuse("stream");
  return static_cast<uint64_t>(end);
}

// position moves only after the full count has arrived, so it keeps matching the stream's own
// position. A count of zero returns before target is touched, which lets properties without
// payload pass a null pointer.
void readBytes(std::istream& stream, uint64_t& position, void* target, uint64_t count, const char* field) {
  if (count == 0)
    return;
  // read() takes a signed length, and a larger count would turn negative in the cast below.
  if (count > static_cast<uint64_t>(std::numeric_limits<std::streamsize>::max()))
    refuse(field);
  stream.read(static_cast<char*>(target), static_cast<std::streamsize>(count));
  if (!stream || static_cast<uint64_t>(stream.gcount()) != count)
    refuse(field);
  position += count;
}

// The bytes are copied as they stand, so the value takes the host's byte order, and sizeof(T)
// decides how far the stream advances.
template <typename T> T readValue(std::istream& stream, uint64_t& position, const char* field) {
  T value;
  readBytes(stream, position, &value, sizeof(T), field);
  return value;
}

// For counts that size arrays. numMaterials does not go through here, because read() accepts a
// negative value there as "no materials".
int32_t readCount(std::istream& stream, uint64_t& position, const char* field) {
  const int32_t count = readValue<int32_t>(stream, position, field);
  if (count < 0)
    refuse(field);
  return count;
}

// Sizes the array only after the stream has shown it holds that many bytes.
template <typename T>
void readArray(std::istream& stream, uint64_t& position, uint64_t limit, std::vector<T>& values, uint64_t count,
               const char* field) {
  // Dividing the remaining bytes avoids the overflow that count * sizeof(T) could have. With limit
  // 100, position 40 and doubles, 60 / 8 gives 7, so a count of 8 is refused. The position test
  // comes first because limit - position would wrap around.
  if (position > limit || count > (limit - position) / sizeof(T))
    refuse(field);
  values.resize(count);
  readBytes(stream, position, values.data(), count * sizeof(T), field);
}

void put(uint8_t* buffer, uint64_t& offset, const void* source, size_t size) {
  if (size == 0)
    return;
  // Reached only for a nonzero size: memcpy must not get a null source, and an empty payload or
  // vector may supply one.
  std::memcpy(buffer + offset, source, size);
  offset += size;
}

// T is deduced from the argument, so the declared type of a member fixes its width in the output.
// Changing a member from uint16_t to int changes the format and breaks the byte counts in
// getSize().
template <typename T> void putValue(uint8_t* buffer, uint64_t& offset, T value) {
  put(buffer, offset, &value, sizeof(T));
}

// Writes exactly count elements so that write() never leaves getSize(): a
// shorter array is padded with zeros.
template <typename T> void putArray(uint8_t* buffer, uint64_t& offset, const std::vector<T>& values, uint64_t count) {
  // Surplus elements are dropped and missing ones zeroed. For count 3 and two int32_t values held,
  // 8 bytes are copied and 4 are cleared.
  const uint64_t held = std::min<uint64_t>(values.size(), count);
  put(buffer, offset, values.data(), held * sizeof(T));
  const uint64_t missing = (count - held) * sizeof(T);
  if (missing > 0) {
    std::memset(buffer + offset, 0, missing);
    offset += missing;
  }
}

// Widens before any multiplication, so products such as 3 * count are formed in 64 bits. A
// negative count becomes 0, which lets getSize() and write() agree that the array takes no bytes.
uint64_t nonNegative(int32_t count) {
  return count > 0 ? static_cast<uint64_t>(count) : 0;
}

} // namespace

BufferObject::~BufferObject() = default;

// The result still has its default payload; the caller reads the payload afterwards. A new
// property type needs a case here, or blocks holding it are cut short at its code.
std::unique_ptr<MaterialProperty> MaterialProperty::create(uint8_t code) {
  switch (code) {
  case COLOR: return std::make_unique<MaterialPropertyColor>();
  case TEXTURE: return std::make_unique<MaterialPropertyTexture>();
  case TRANSPARENCY: return std::make_unique<MaterialPropertyTransparency>();
  case SHININESS: return std::make_unique<MaterialPropertyShininess>();
  case SHARED_TEXTURE: return std::make_unique<MaterialPropertySharedTexture>();
  case CULL_BACK_FACES: return std::make_unique<MaterialPropertyCullBackFaces>();
  case EDGE_COLOR: return std::make_unique<MaterialPropertyEdgeColor>();
  case EDGE_WIDTH: return std::make_unique<MaterialPropertyEdgeWidth>();
  default: return nullptr;
  }
}

uint64_t FixedMaterialProperty::getSize() const {
  // The 1 is the type code that write() puts before the payload.
  return 1 + payloadSize();
}

uint64_t FixedMaterialProperty::write(uint8_t* buffer, uint64_t offset) const {
  putValue(buffer, offset, getType());
  put(buffer, offset, payload(), payloadSize());
  return offset;
}

// Reads the payload alone, since MaterialBlock::read() has already consumed the type code to
// choose the class. The range is ignored because the length is fixed.
void FixedMaterialProperty::read(std::istream& stream, uint64_t& position, uint64_t, uint64_t) {
  readBytes(stream, position, payload(), payloadSize(), "material property");
}

void MaterialPropertyColor::apply(const std::shared_ptr<vrdx::MaterialBuilder>& builder) const {
  // The double divisor keeps the fraction: a component of 51 gives 0.2, where an integer division
  // would give 0.
  builder->color_r(rgb[0] / 255.0);
  builder->color_g(rgb[1] / 255.0);
  builder->color_b(rgb[2] / 255.0);
}

// The edge color does not reach the builder, but it is still read, counted and written like other
// fixed payloads.
void MaterialPropertyEdgeColor::apply(const std::shared_ptr<vrdx::MaterialBuilder>&) const {}

void MaterialPropertyTransparency::apply(const std::shared_ptr<vrdx::MaterialBuilder>& builder) const {
  // The stored byte can go up to 255, so it is capped to keep the opacity from turning negative:
  // 25 gives 0.75, and 100 or more gives 0.
  builder->setFloat(L"opacity", 1.0 - std::min<int>(value, 100) / 100.0);
}

void MaterialPropertyShininess::apply(const std::shared_ptr<vrdx::MaterialBuilder>& builder) const {
  // A value of 50 gives 64, and 100 or more gives 128.
  const float shininess = static_cast<float>(std::min<int>(value, 100)) / 100.0f * 128.0f;
  builder->setFloat(L"shininess", shininess);
}

void MaterialPropertyEdgeWidth::apply(const std::shared_ptr<vrdx::MaterialBuilder>&) const {}

void MaterialPropertySharedTexture::apply(const std::shared_ptr<vrdx::MaterialBuilder>&) const {}

int32_t MaterialPropertySharedTexture::getIndex() const {
  int32_t index;
  // The index is kept as raw bytes so that payload() can hand them out directly; memcpy converts
  // without relying on the array's alignment.
  std::memcpy(&index, mIndex, 4);
  return index;
}

void MaterialPropertySharedTexture::setIndex(int32_t index) {
  std::memcpy(mIndex, &index, 4);
}

// The presence of this property is its whole meaning, as it has no payload. Without it the
// builder's setting is left alone.
void MaterialPropertyCullBackFaces::apply(const std::shared_ptr<vrdx::MaterialBuilder>& builder) const {
  builder->doubleSided(false);
}

uint64_t MaterialPropertyTexture::getSize() const {
  // The 14 bytes are type code 1, bpp 1, width 2, height 2, size 4 and tcType 4. With 100 data
  // bytes and a trailing alpha offset the total is 118.
  return 14 + (data ? data->size() : 0) + (hasTrailingAlphaOffset() ? 4 : 0);
}

uint64_t MaterialPropertyTexture::write(uint8_t* buffer, uint64_t offset) const {
  putValue(buffer, offset, getType());
  putValue(buffer, offset, bpp);
  putValue(buffer, offset, width);
  putValue(buffer, offset, height);
  // Written as stored, not derived from data. When the alpha offset trails, size has to include
  // its 4 bytes, because read() subtracts them again: 100 data bytes need a size of 104.
  putValue(buffer, offset, size);
  putValue(buffer, offset, tcType);
  if (data)
    put(buffer, offset, data->data(), data->size());
  // The inverse of read(): the alpha offset travels behind the shortened data.
  if (hasTrailingAlphaOffset())
    putValue(buffer, offset, alphaOffset);
  return offset;
}

void MaterialPropertyTexture::read(std::istream& stream, uint64_t& position, uint64_t, uint64_t end) {
  bpp = readValue<uint8_t>(stream, position, "texture bpp");
  width = readValue<uint16_t>(stream, position, "texture width");
  height = readValue<uint16_t>(stream, position, "texture height");
  size = readValue<uint32_t>(stream, position, "texture size");
  tcType = readValue<int32_t>(stream, position, "texture tcType");
  // The 13 header bytes behind the type code are consumed by now, so position is that of the first
  // data byte.
  dataOffset = static_cast<uint32_t>(position);
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  if (tcType == 1 || tcType == 2) {
    readArray(stream, position, end, *bytes, size, "texture data");
    // No alpha offset is stored for these types, so it is set to the end of the data.
    alphaOffset = size;
  } else if (hasTrailingAlphaOffset()) {
    // size is unsigned, so without this check a size of 3 would make size - 4 wrap to 4294967295.
    if (size < 4)
      refuse("texture size");
    // A size of 104 means 100 bytes of data followed by the 4-byte alpha offset.
    readArray(stream, position, end, *bytes, size - 4u, "texture data");
    alphaOffset = readValue<uint32_t>(stream, position, "texture alphaOffset");
  } else if (tcType == 3 || tcType == 4) {
    readArray(stream, position, end, *bytes, size, "texture data");
    alphaOffset = size;
  } else {
    return;
  }
  // Assigned only after the reads have succeeded. For other compression types the early return
  // leaves data null, which getSize() and write() accept.
  data = std::move(bytes);
}

void MaterialPropertyTexture::apply(const std::shared_ptr<vrdx::MaterialBuilder>&) const {}

// A block has no header or count of its own; its extent is known only from the record's offset
// table.
uint64_t MaterialBlock::getSize() const {
  uint64_t total = 0;
  for (const auto& property : properties)
    total += property->getSize();
  return total;
}

// Each property returns the offset behind its last byte, which is where the next one starts.
uint64_t MaterialBlock::write(uint8_t* buffer, uint64_t offset) const {
  for (const auto& property : properties)
    offset = property->write(buffer, offset);
  return offset;
}

void MaterialBlock::read(std::istream& stream, uint64_t& position, uint64_t begin, uint64_t end) {
  const uint64_t limit = streamEnd(stream);
  if (begin > end || end > limit)
    refuse("material block offset");
  // Seeks to the block's own start instead of trusting the current position, since other bytes may
  // lie between blocks. position is set to match right after, as the reads below count on both
  // being equal.
  stream.seekg(static_cast<std::streamoff>(begin));
  if (!stream)
    refuse("material block offset");
  position = begin;
  // A further property is started only while position is before end and fewer than MAX_PROPERTIES
  // are held.
  while (position < end && properties.size() < MAX_PROPERTIES) {
    const uint8_t code = readValue<uint8_t>(stream, position, "material property type");
    auto property = MaterialProperty::create(code);
    if (!property) {
      // The payload length of an unknown code is not known, so the next property cannot be
      // located. The properties read so far are kept.
      vrdx::LogFormatter(vrd::LOG_WARNING,
                         "detected unknown material property type, ignoring remainder of material block");
      return;
    }
    properties.push_back(std::move(property));
    properties.back()->read(stream, position, position, limit);
  }
}

MultiPatchRecord::MultiPatchRecord(std::istream& stream) {
  // Must run before read(): the box and the Z and M ranges have no initializers, and read() leaves
  // the Z or M range untouched when the record does not carry it.
  clear();
  uint64_t position = 0;
  read(stream, position, 0, 0);
}

MultiPatchRecord::MultiPatchRecord(int32_t numParts, int32_t numPoints, int32_t numNormals, int32_t numTex,
                                   int32_t texDim, int32_t numMaterials, int32_t texCompType) {
  clear();
  shapeType = FLAG_Z | MULTIPATCH;
  this->numParts = numParts;
  this->numPoints = numPoints;
  // The members keep the counts as given, while the arrays are sized through nonNegative(), so a
  // negative count yields an empty array.
  parts.assign(nonNegative(numParts), 0);
  partDesc.assign(nonNegative(numParts), 0x7FFFFFFF);
  points.assign(2 * nonNegative(numPoints), 0.0);
  pointsZ.assign(nonNegative(numPoints), 0.0);
  this->numNormals = numNormals;
  if (numNormals > 0)
    normals.assign(3 * nonNegative(numNormals), 0.0f);
  this->numTex = numTex;
  this->texDim = texDim;
  if (numTex > 0) {
    texParts.assign(nonNegative(numParts), 0);
    texCoords.assign(nonNegative(numTex) * nonNegative(texDim), 0.0f);
  }
  this->numMaterials = numMaterials;
  this->texCompType = texCompType;
  // One offset more than there are materials: block i spans materials[i] to materials[i + 1], and
  // the last entry closes the last block.
  if (numMaterials > 0)
    materials.assign(nonNegative(numMaterials) + 1, 0);
  if (numNormals == numPoints)
    shapeType |= FLAG_NORMALS;
  if (numTex > 0)
    shapeType |= FLAG_TEXTURES;
}

// The ranges start inverted, with the minima at the largest double and the maxima at its negative,
// so that the first value merged by min and max sets both ends. Counts and arrays are not touched.
void MultiPatchRecord::clear() {
  constexpr double largest = std::numeric_limits<double>::max();
  shapeType = 0;
  box[0] = box[1] = largest;
  box[2] = box[3] = -largest;
  minZ = minM = largest;
  maxZ = maxM = -largest;
}

// Decides whether the 4-byte block size field exists. getSize() and write() both ask here, so they
// cannot disagree about it.
bool MultiPatchRecord::hasTextures() const {
  for (const auto& block : blocks) {
    if (!block)
      continue;
    for (const auto& property : block->properties)
      if (property->getType() == MaterialProperty::TEXTURE)
        return true;
  }
  return false;
}

uint64_t MultiPatchRecord::getSize() const {
  const uint64_t partCount = nonNegative(numParts);
  // The 64 bytes are shapeType 4, box 32, numParts and numPoints 8, the Z range 16 and numMs 4.
  // Each part adds an int32_t in parts and in partDesc, and each point adds three doubles. A
  // record with all counts zero takes 80 bytes in total.
  uint64_t total = 64 + 8 * partCount + 24 * nonNegative(numPoints);
  if (numMs > 0)
    total += 16 + 8 * nonNegative(numMs);
  // numIDs and numNormals.
  total += 8;
  if (numNormals > 0)
    total += 12 * nonNegative(numNormals);
  // numTex, which is present even when it is zero; texDim and the two arrays follow only for a
  // positive count.
  total += 4;
  if (numTex > 0)
    total += 4 + 4 * partCount + 4 * nonNegative(numTex) * nonNegative(texDim);
  if (numMaterials <= 0)
    return total + 4;
  // numMaterials and texCompType, then the offset table with its closing entry.
  total += 8 + 4 * (nonNegative(numMaterials) + 1);
  if (hasTextures())
    total += 4;
  for (const auto& block : blocks)
    if (block)
      total += block->getSize();
  return total;
}

// The field order here has to match read(), and the byte counts have to match getSize(), since the
// buffer is not bounds-checked.
uint64_t MultiPatchRecord::write(uint8_t* buffer, uint64_t offset) const {
  const uint64_t partCount = nonNegative(numParts);
  const uint64_t pointCount = nonNegative(numPoints);
  putValue(buffer, offset, shapeType);
  put(buffer, offset, box, sizeof(box));
  putValue(buffer, offset, numParts);
  putValue(buffer, offset, numPoints);
  putArray(buffer, offset, parts, partCount);
  putArray(buffer, offset, partDesc, partCount);
  putArray(buffer, offset, points, 2 * pointCount);
  putValue(buffer, offset, minZ);
  putValue(buffer, offset, maxZ);
  putArray(buffer, offset, pointsZ, pointCount);
  putValue(buffer, offset, numMs);
  putValue(buffer, offset, numIDs);
  // Written even when zero, because read() takes the count unconditionally and then decides how
  // much array follows.
  putValue(buffer, offset, numNormals);
  if (numNormals > 0)
    putArray(buffer, offset, normals, 3 * nonNegative(numNormals));
  putValue(buffer, offset, numTex);
  if (numTex > 0) {
    putValue(buffer, offset, texDim);
    putArray(buffer, offset, texParts, partCount);
    putArray(buffer, offset, texCoords, nonNegative(numTex) * nonNegative(texDim));
  }
  putValue(buffer, offset, numMaterials);
  if (numMaterials <= 0)
    return offset;
  putValue(buffer, offset, texCompType);
  putArray(buffer, offset, materials, nonNegative(numMaterials) + 1);
  if (hasTextures()) {
    // This field sits between the offset table and the first block, while read() counts offsets
    // from the end of the table. The caller's offsets therefore have to include its 4 bytes:
    // blocks of 4 and 120 bytes give a field of 124 and offsets 4, 8, 128.
    uint64_t blockBytes = 0;
    for (const auto& block : blocks)
      if (block)
        blockBytes += block->getSize();
    putValue(buffer, offset, static_cast<int32_t>(blockBytes));
  }
  for (const auto& block : blocks)
    if (block)
      offset = block->write(buffer, offset);
  return offset;
}

void MultiPatchRecord::read(std::istream& stream, uint64_t& position, uint64_t, uint64_t) {
  const uint64_t limit = streamEnd(stream);
  shapeType = readValue<uint32_t>(stream, position, "shapeType");
  // The low byte holds the base type and the high bits the flags: 0x80000036 gives 54 with FLAG_Z
  // set.
  const uint32_t baseType = shapeType & 0xFFu;
  const bool hasZ = (shapeType & FLAG_Z) != 0;
  const bool hasM = (shapeType & FLAG_M) != 0;

  readBytes(stream, position, box, sizeof(box), "box");
  numParts = readCount(stream, position, "numParts");
  numPoints = readCount(stream, position, "numPoints");
  readArray(stream, position, limit, parts, nonNegative(numParts), "parts");
  readArray(stream, position, limit, partDesc, nonNegative(numParts), "partDesc");
  readArray(stream, position, limit, points, 2 * nonNegative(numPoints), "points");
  if (hasZ) {
    minZ = readValue<double>(stream, position, "minZ");
    maxZ = readValue<double>(stream, position, "maxZ");
    readArray(stream, position, limit, pointsZ, nonNegative(numPoints), "pointsZ");
  }
  // These base types carry no M count of their own when FLAG_M is set; there is one M value per
  // point.
  if ((baseType == 31 || baseType == 32) && hasM)
    numMs = numPoints;
  else
    numMs = readCount(stream, position, "numMs");
  if (numMs > 0) {
    minM = readValue<double>(stream, position, "minM");
    maxM = readValue<double>(stream, position, "maxM");
    readArray(stream, position, limit, Ms, nonNegative(numMs), "Ms");
  }
  // Other base types end here, and the members below keep their initial zero counts and empty
  // arrays.
  if (baseType != MULTIPATCH)
    return;

  numIDs = readCount(stream, position, "numIDs");
  readArray(stream, position, limit, IDs, nonNegative(numIDs), "IDs");
  numNormals = readCount(stream, position, "numNormals");
  readArray(stream, position, limit, normals, 3 * nonNegative(numNormals), "normals");
  numTex = readCount(stream, position, "numTex");
  if (numTex > 0) {
    texDim = readCount(stream, position, "texDim");
    readArray(stream, position, limit, texParts, nonNegative(numParts), "texParts");
    readArray(stream, position, limit, texCoords, nonNegative(numTex) * nonNegative(texDim), "texCoords");
  }

  // Read without the sign check of readCount(), because zero and negative values both end the
  // record here.
  numMaterials = readValue<int32_t>(stream, position, "numMaterials");
  if (numMaterials <= 0)
    return;
  texCompType = readValue<int32_t>(stream, position, "texCompType");
  readArray(stream, position, limit, materials, nonNegative(numMaterials) + 1, "materials");
  // Block offsets count from here, directly behind the offset table.
  const uint64_t base = position;
  // Sized up front so that slot i belongs to material i even when an earlier block is skipped.
  blocks.resize(nonNegative(numMaterials));
  for (size_t i = 0; i < blocks.size(); ++i) {
    // Signed 64-bit arithmetic keeps a negative offset visible: base 200 and offset -1 give 199,
    // which is refused as lying before base. Once begin >= base and end >= begin hold, the casts
    // to unsigned cannot wrap.
    const int64_t begin = static_cast<int64_t>(base) + materials[i];
    const int64_t end = static_cast<int64_t>(base) + materials[i + 1];
    if (begin < static_cast<int64_t>(base) || begin > end || static_cast<uint64_t>(end) > limit)
      refuse("material block offset");
    if (begin == end) {
      // An empty range is tolerated with a warning. Its slot stays null, so code walking the
      // blocks has to test each one, as getSize(), write() and hasTextures() do.
      vrdx::LogFormatter(vrd::LOG_WARNING, "Skipping invalid material block %1% from %2% in shape buffer.") %
          static_cast<int>(i) % numMaterials;
      continue;
    }
    auto block = std::make_unique<MaterialBlock>();
    block->read(stream, position, static_cast<uint64_t>(begin), static_cast<uint64_t>(end));
    blocks[i] = std::move(block);
  }
}

} // namespace mpr
} // namespace common
