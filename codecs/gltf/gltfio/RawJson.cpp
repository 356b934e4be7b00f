//===- codecs/gltf/gltfio/RawJson.cpp - A JSON value kept as read ----------===//
#include "codecs/gltf/gltfio/RawJson.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace gltfio {

RawJson::RawJson(nlohmann::json value) : mValue(std::make_shared<const nlohmann::json>(std::move(value))) {}

} // namespace gltfio
