//===- codecs/alembic/abcio/MetaData.h - Metadata of objects and properties ===//
//
// Metadata is a map of texts, serialised as "key=value" pairs in key order
// joined by ";". Short texts are indexed archive-wide: index 0 is the empty
// text, 1..254 texts shorter than 256 bytes in order of first use, and 0xff
// marks a text stored inline in its header.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ALEMBIC_ABCIO_METADATA_H
#define VRD_CODECS_ALEMBIC_ABCIO_METADATA_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace abcio {

using MetaData = std::map<std::string, std::string>;

std::string serializeMetaData(const MetaData& metaData);

class MetaDataIndex {
public:
  /// The index of \p text, adding it when there is room.
  std::uint8_t indexOf(const std::string& text);
  /// The indexed texts, each as one length byte and its bytes, in index order.
  std::string serialize() const;

private:
  std::map<std::string, std::uint8_t> mIndices;
  std::vector<std::string> mTexts;
};

} // namespace abcio

#endif
