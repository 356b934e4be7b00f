//===- codecs/i3s/Layer.h - One scene layer of a package ------------------===//
#ifndef VRD_CODECS_I3S_LAYER_H
#define VRD_CODECS_I3S_LAYER_H

#include "codecs/i3s/JsonWriter.h"

#include <boost/uuid/uuid.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace i3s {

class CoordinateSystem;
class Store;
class TreeNode;

/// The host of the OGC definition service that the CRS addresses name.
constexpr const char* CRS_DEFINITION_HOST = "www.opengis.net";
/// The layer's profile version, in the store and its encodings.
constexpr const char* STORE_VERSION = "1.8";

/// Draws the random (version 4) ids of layers and stores.
using UuidSource = std::function<boost::uuids::uuid()>;

/// The operating system's random source.
UuidSource randomUuidSource();

/// The canonical lowercase text of \p id, 8-4-4-4-12 hexadecimal digits.
std::string uuidText(const boost::uuids::uuid& id);

/// A layer and its store; write produces every file of the layer.
class Layer : public JsonElement {
public:
  /// \p name in UTF-8; \p coordinateSystem is not owned and outlives the
  /// layer. The version is drawn first, then the store's id.
  Layer(std::string name, uint64_t index, int32_t maxDepth, CoordinateSystem& coordinateSystem,
        const UuidSource& uuids = randomUuidSource());
  ~Layer() override;

  void write(Writer& writer) override;
  void serialize(JsonWriter& json, Writer& writer, StatisticsRecords& records) override;
  std::wstring getPath() const override { return L""; }
  std::wstring getFileName() const override { return L"3dSceneLayer.json"; }

  const std::string& getVersion() const { return version; }
  const std::string& getName() const { return name; }
  uint64_t getIndex() const { return index; }
  Store& getStore() const { return *store; }

  /// The root of the store tree, built and finalised on first use.
  TreeNode& getRoot() const;
  /// The root's box in the scene frame as (min, max): x and z of the
  /// transformed minimum and maximum corners, y exchanged between them.
  std::pair<std::array<double, 3>, std::array<double, 3>> computeFullExtent() const;
  /// The WKID text of the coordinate system as a number, read like
  /// std::stoull; text after the digits gives 0.
  uint64_t readWkid() const;

  std::string version;
  std::string name;
  uint64_t index;
  std::shared_ptr<Store> store;
  /// Drawn by the node contents; a layer still at 1 gave out no feature.
  uint64_t nextFeatureId = 1;
  uint64_t nextGroupId = 0;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_LAYER_H
