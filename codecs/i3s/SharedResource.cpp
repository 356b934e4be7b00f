//===- codecs/i3s/SharedResource.cpp - The per-node material document -----===//
#include "codecs/i3s/SharedResource.h"

#include "codecs/i3s/BinaryTexture.h"
#include "codecs/i3s/MaterialDefinition.h"
#include "codecs/i3s/TreeNode.h"

#include <stdexcept>

namespace i3s {

// Writes the node's material in its legacy form, then its texture definitions, as one JSON object,
// and stores the texture files through the same writer on the way.
void SharedResource::serialize(JsonWriter& json, Writer& writer, StatisticsRecords&) {
  if (materialDefinition == nullptr)
    throw std::logic_error("SharedResource::serialize: no material definition");
  json.startObject();
  json.writeString("materialDefinitions");
  json.startObject();
  materialDefinition->writeLegacyMaterial(json);
  json.endObject();
  json.writeString("textureDefinitions");
  // Has to run before texture is dereferenced below, as mergeChildren leaves a merged definition's
  // texture reset.
  materialDefinition->prepareTexture();
  materialDefinition->texture->writeTextureDefinitions(json);
  // The texture files are stored before the document that names them.
  materialDefinition->texture->write(writer);
  json.endObject();
}

std::wstring SharedResource::getPath() const {
  return node->getPath() + L"shared/";
}

} // namespace i3s
