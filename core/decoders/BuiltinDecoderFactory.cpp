//===- core/decoders/BuiltinDecoderFactory.cpp - Core decoder factories ---===//
#include "core/decoders/BuiltinDecoderFactory.h"

namespace vrdx {

// Passes the decoder's identity to the base factory and also binds it here for the getters to
// answer; the three strings are bound as references, so a temporary argument would leave them
// dangling.
BuiltinDecoderFactory::BuiltinDecoderFactory(vrd::ContentType contentType, const std::wstring& id,
                                             const std::wstring& name, const std::wstring& description,
                                             const FileExtensions& extensions)
    : DecoderFactory(contentType, id, name, description, extensions, nullptr, ER_NONE),
      mBuiltinContentType(contentType), mBuiltinID(id), mBuiltinName(name), mBuiltinDescription(description) {}

BuiltinDecoderFactory::~BuiltinDecoderFactory() = default;

const std::wstring& BuiltinDecoderFactory::getID() const {
  // Refers to the constructor's argument itself, so the result stays valid as long as that string,
  // even past the factory's destruction.
  return mBuiltinID;
}

const std::wstring& BuiltinDecoderFactory::getName() const {
  return mBuiltinName;
}

const std::wstring& BuiltinDecoderFactory::getDescription() const {
  return mBuiltinDescription;
}

vrd::ContentType BuiltinDecoderFactory::getContentType() const {
  return mBuiltinContentType;
}

} // namespace vrdx
