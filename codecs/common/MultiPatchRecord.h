//===- codecs/common/MultiPatchRecord.h - Shape-buffer MultiPatch records -===//
#ifndef VRD_CODECS_COMMON_MULTIPATCHRECORD_H
#define VRD_CODECS_COMMON_MULTIPATCHRECORD_H

#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

namespace vrdx {
class MaterialBuilder;
}

namespace common {
namespace mpr {

/// A part of a shape buffer that reads itself from a stream and writes
/// itself into a byte buffer, little-endian.
///
/// Readers refuse input that does not fit the stream (negative counts,
/// arrays or offsets past the end, a failed read) with
/// vrdx::StatusException 11 and a message naming the field; they never
/// allocate more than the stream holds.
class BufferObject {
public:
  virtual ~BufferObject();
  /// The number of bytes write() produces.
  virtual uint64_t getSize() const = 0;
  /// Writes into \p buffer from \p offset (getSize() bytes must fit) and
  /// answers the offset behind the last byte written.
  virtual uint64_t write(uint8_t* buffer, uint64_t offset) const = 0;
  /// Reads from \p stream, whose position equals \p position, and advances
  /// \p position by the bytes consumed. Blocks read the range [begin, end);
  /// properties take \p end as the limit they may not read past.
  virtual void read(std::istream& stream, uint64_t& position, uint64_t begin, uint64_t end) = 0;
};

/// One material property: a type code and its payload.
class MaterialProperty : public BufferObject {
public:
  enum Code : uint8_t {
    COLOR = 1,
    TEXTURE = 2,
    TRANSPARENCY = 3,
    SHININESS = 4,
    SHARED_TEXTURE = 5,
    CULL_BACK_FACES = 6,
    EDGE_COLOR = 9,
    EDGE_WIDTH = 10
  };

  explicit MaterialProperty(uint8_t type) : mType(type) {}
  uint8_t getType() const { return mType; }
  /// Transfers the property into \p builder (most properties change nothing).
  virtual void apply(const std::shared_ptr<vrdx::MaterialBuilder>& builder) const = 0;

  /// A property of \p code with its creation values; null for unknown codes.
  static std::unique_ptr<MaterialProperty> create(uint8_t code);

private:
  uint8_t mType;
};

/// Base of the properties whose payload is a fixed run of bytes.
class FixedMaterialProperty : public MaterialProperty {
public:
  using MaterialProperty::MaterialProperty;
  uint64_t getSize() const override;
  uint64_t write(uint8_t* buffer, uint64_t offset) const override;
  void read(std::istream& stream, uint64_t& position, uint64_t begin, uint64_t end) override;

protected:
  virtual uint8_t* payload() = 0;
  virtual const uint8_t* payload() const = 0;
  virtual size_t payloadSize() const = 0;
};

/// Base of the properties whose payload is r, g, b.
class RgbMaterialProperty : public FixedMaterialProperty {
public:
  using FixedMaterialProperty::FixedMaterialProperty;
  uint8_t rgb[3] = {255, 255, 255};

protected:
  uint8_t* payload() override { return rgb; }
  const uint8_t* payload() const override { return rgb; }
  size_t payloadSize() const override { return 3; }
};

class MaterialPropertyColor : public RgbMaterialProperty {
public:
  MaterialPropertyColor() : RgbMaterialProperty(COLOR) {}
  /// color_r, color_g, color_b = component / 255.
  void apply(const std::shared_ptr<vrdx::MaterialBuilder>& builder) const override;
};

class MaterialPropertyEdgeColor : public RgbMaterialProperty {
public:
  MaterialPropertyEdgeColor() : RgbMaterialProperty(EDGE_COLOR) {}
  void apply(const std::shared_ptr<vrdx::MaterialBuilder>& builder) const override;
};

/// Base of the properties whose payload is one byte.
class ByteMaterialProperty : public FixedMaterialProperty {
public:
  ByteMaterialProperty(uint8_t type, uint8_t initial) : FixedMaterialProperty(type), value(initial) {}
  uint8_t value;

protected:
  uint8_t* payload() override { return &value; }
  const uint8_t* payload() const override { return &value; }
  size_t payloadSize() const override { return 1; }
};

class MaterialPropertyTransparency : public ByteMaterialProperty {
public:
  MaterialPropertyTransparency() : ByteMaterialProperty(TRANSPARENCY, 0) {}
  /// "opacity" = 1 - min(value, 100) / 100.
  void apply(const std::shared_ptr<vrdx::MaterialBuilder>& builder) const override;
};

class MaterialPropertyShininess : public ByteMaterialProperty {
public:
  MaterialPropertyShininess() : ByteMaterialProperty(SHININESS, 1) {}
  /// "shininess" = min(value, 100) / 100 * 128 in single precision.
  void apply(const std::shared_ptr<vrdx::MaterialBuilder>& builder) const override;
};

class MaterialPropertyEdgeWidth : public ByteMaterialProperty {
public:
  MaterialPropertyEdgeWidth() : ByteMaterialProperty(EDGE_WIDTH, 0) {}
  void apply(const std::shared_ptr<vrdx::MaterialBuilder>& builder) const override;
};

class MaterialPropertySharedTexture : public FixedMaterialProperty {
public:
  MaterialPropertySharedTexture() : FixedMaterialProperty(SHARED_TEXTURE) {}
  void apply(const std::shared_ptr<vrdx::MaterialBuilder>& builder) const override;
  /// Stored little-endian, as on the wire.
  int32_t getIndex() const;
  void setIndex(int32_t index);

protected:
  uint8_t* payload() override { return mIndex; }
  const uint8_t* payload() const override { return mIndex; }
  size_t payloadSize() const override { return 4; }

private:
  uint8_t mIndex[4] = {0, 0, 0, 0};
};

class MaterialPropertyCullBackFaces : public FixedMaterialProperty {
public:
  MaterialPropertyCullBackFaces() : FixedMaterialProperty(CULL_BACK_FACES) {}
  /// doubleSided = false.
  void apply(const std::shared_ptr<vrdx::MaterialBuilder>& builder) const override;

protected:
  uint8_t* payload() override { return nullptr; }
  const uint8_t* payload() const override { return nullptr; }
  size_t payloadSize() const override { return 0; }
};

/// An embedded image. Compression types 1 and 2 carry raw pixel rows, 3 and 4
/// a compressed image; for those with 4-byte pixels \p data holds size - 4
/// bytes and the alpha offset follows it on the wire.
class MaterialPropertyTexture : public MaterialProperty {
public:
  MaterialPropertyTexture() : MaterialProperty(TEXTURE) {}
  uint64_t getSize() const override;
  uint64_t write(uint8_t* buffer, uint64_t offset) const override;
  void read(std::istream& stream, uint64_t& position, uint64_t begin, uint64_t end) override;
  void apply(const std::shared_ptr<vrdx::MaterialBuilder>& builder) const override;
  /// True when the alpha offset follows the data on the wire.
  bool hasTrailingAlphaOffset() const { return (tcType == 3 || tcType == 4) && bpp == 4; }

  uint8_t bpp = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  int32_t tcType = 2;
  std::shared_ptr<std::vector<uint8_t>> data;
  /// The stream position of the data when read.
  uint32_t dataOffset = 0;
  uint32_t size = 0;
  uint32_t alphaOffset = 0;
};

/// The properties of one material, in order.
class MaterialBlock : public BufferObject {
public:
  /// At most this many properties are read per block.
  static constexpr size_t MAX_PROPERTIES = 11;

  uint64_t getSize() const override;
  uint64_t write(uint8_t* buffer, uint64_t offset) const override;
  void read(std::istream& stream, uint64_t& position, uint64_t begin, uint64_t end) override;

  std::vector<std::unique_ptr<MaterialProperty>> properties;
};

/// One shape record: parts over a shared point list with Z, optional
/// normals, texture coordinates and material blocks.
class MultiPatchRecord : public BufferObject {
public:
  static constexpr uint32_t FLAG_Z = 0x80000000u;
  static constexpr uint32_t FLAG_M = 0x40000000u;
  static constexpr uint32_t FLAG_NORMALS = 0x08000000u;
  static constexpr uint32_t FLAG_TEXTURES = 0x04000000u;
  static constexpr uint32_t MULTIPATCH = 54;

  /// Reads a record that starts at position 0 of \p stream.
  explicit MultiPatchRecord(std::istream& stream);
  /// An empty record of these counts for writing: shape type 0x80000036 plus
  /// the normal flag (one normal per point) and the texture flag (numTex > 0),
  /// descriptors 0x7FFFFFFF, empty ranges, zeroed arrays, no blocks.
  MultiPatchRecord(int32_t numParts, int32_t numPoints, int32_t numNormals, int32_t numTex, int32_t texDim,
                   int32_t numMaterials, int32_t texCompType);

  uint64_t getSize() const override;
  /// Writes the record as built: Z always, no M values or IDs, the block
  /// offsets as the caller filled them.
  uint64_t write(uint8_t* buffer, uint64_t offset) const override;
  void read(std::istream& stream, uint64_t& position, uint64_t begin, uint64_t end) override;
  /// True when a block holds an embedded texture (shared ones do not count).
  bool hasTextures() const;

  uint32_t shapeType = 0;
  double box[4];
  int32_t numParts = 0;
  int32_t numPoints = 0;
  std::vector<int32_t> parts;
  std::vector<int32_t> partDesc;
  /// x, y per point.
  std::vector<double> points;
  double minZ;
  double maxZ;
  std::vector<double> pointsZ;
  int32_t numMs = 0;
  double minM;
  double maxM;
  std::vector<double> Ms;
  int32_t numIDs = 0;
  std::vector<int32_t> IDs;
  int32_t numNormals = 0;
  std::vector<float> normals;
  int32_t numTex = 0;
  int32_t texDim = 0;
  std::vector<int32_t> texParts;
  std::vector<float> texCoords;
  int32_t numMaterials = 0;
  int32_t texCompType = 0;
  std::vector<int32_t> materials;
  /// A slot is empty for an empty block range met while reading.
  std::vector<std::unique_ptr<MaterialBlock>> blocks;

private:
  void clear();
};

} // namespace mpr
} // namespace common

#endif // VRD_CODECS_COMMON_MULTIPATCHRECORD_H
