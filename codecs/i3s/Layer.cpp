//===- codecs/i3s/Layer.cpp - One scene layer of a package ----------------===//
#include "codecs/i3s/Layer.h"

#include "codecs/i3s/NotImplemented.h"
#include "codecs/i3s/Store.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <utility>

namespace i3s {

UuidSource randomUuidSource() {
  return [] {
    // A generator per draw: layers are few, and no state is shared between
    // encoders.
    boost::uuids::random_generator generator;
    return generator();
  };
}

std::string uuidText(const boost::uuids::uuid& id) {
  return boost::uuids::to_string(id);
}

Layer::Layer(std::string layerName, uint64_t layerIndex, int32_t maxDepth, CoordinateSystem& coordinateSystem,
             const UuidSource& uuids)
    : version(uuidText(uuids())), name(std::move(layerName)), index(layerIndex),
      store(std::make_shared<Store>(static_cast<uint32_t>(maxDepth), uuids(), coordinateSystem, *this)) {}

Layer::~Layer() = default;

void Layer::write(Writer& /*writer*/) {
  throwNotImplemented("Layer::write");
}

void Layer::serialize(JsonWriter& /*json*/, Writer& /*writer*/, StatisticsRecords& /*records*/) {
  throwNotImplemented("Layer::serialize");
}

} // namespace i3s
