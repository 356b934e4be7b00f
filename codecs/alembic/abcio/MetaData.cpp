//===- codecs/alembic/abcio/MetaData.cpp - Metadata of objects and properties //
#include "codecs/alembic/abcio/MetaData.h"

#include "codecs/alembic/abcio/OgawaStream.h"

namespace abcio {

// Turns metadata maps into header texts and gives short ones a one-byte index. indexOf() adds
// unknown texts as headers are written. serialize() must therefore run after the last header.
std::string serializeMetaData(const MetaData& metaData) {
  std::string text;
  for (const auto& [key, value] : metaData) {
    if (!text.empty())
      text += ';';
    text += key;
    text += '=';
    text += value;
  }
  return text;
}

std::uint8_t MetaDataIndex::indexOf(const std::string& text) {
  if (text.empty())
    return 0;
  if (text.size() >= 256)
    return 0xff;
  const auto found = mIndices.find(text);
  if (found != mIndices.end())
    return found->second;
  if (mTexts.size() >= 254)
    return 0xff;
  mTexts.push_back(text);
  // Taken after the push, so the first text gets 1 and the last possible one 254, leaving 0 and
  // 0xff free for their special meanings.
  const auto index = static_cast<std::uint8_t>(mTexts.size());
  mIndices.emplace(text, index);
  return index;
}

std::string MetaDataIndex::serialize() const {
  std::string bytes;
  for (const std::string& text : mTexts) {
    appendU8(bytes, static_cast<std::uint8_t>(text.size()));
    bytes += text;
  }
  return bytes;
}

} // namespace abcio
