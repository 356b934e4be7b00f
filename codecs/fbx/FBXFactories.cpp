//===- codecs/fbx/FBXFactories.cpp - The FBX plug-in's four factories -----===//
#include "codecs/fbx/FBXFactories.h"

#include "codecs/fbx/FBXAdaptor.h"
#include "codecs/fbx/FBXConstants.h"
#include "codecs/fbx/FBXDecoder.h"
#include "codecs/fbx/FBXEncoderInfo.h"
#include "codecs/fbx/FBXIcon.h"
#include "codecs/fbx/FBXResolveMapProvider.h"
#include "codecs/fbx/FBXURITests.h"

#include "vrdx/FileExtensions.h"

namespace fbx {

// Connects the plug-in's adaptor, decoder, encoder description and resolve map provider to the
// extension framework. Each create() allocates a new extension and keeps no pointer to it. The
// ids, names and descriptions are handed on as references from the adaptor, decoder and
// resolveMapProvider namespaces, so those strings must outlive their callers' use of them. The two
// URI tests are forwarded to free functions and hold no state.
vrdx::Extension* FBXAdaptorFactory::create() const {
  return new FBXAdaptor();
}
const std::wstring& FBXAdaptorFactory::getID() const {
  return adaptor::id();
}
const std::wstring& FBXAdaptorFactory::getName() const {
  return adaptor::name();
}
const std::wstring& FBXAdaptorFactory::getDescription() const {
  return adaptor::description();
}
bool FBXAdaptorFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return isEmbeddedDataURI(uri);
}

// The base class takes its copy of the facts at construction, while the getters below ask the same
// decoder functions again, so both routes agree. CT_GEOMETRY also stands in getContentType() in
// the header; change the two together.
FBXDecoderFactory::FBXDecoderFactory()
    : vrdx::DecoderFactory(vrd::CT_GEOMETRY, decoder::id(), decoder::name(), decoder::description(),
                           vrdx::FileExtensions(fileExtension()), pluginIcon(), vrdx::DecoderFactory::ER_EMBEDDED) {}
vrdx::Extension* FBXDecoderFactory::create() const {
  return new FBXDecoder();
}
const std::wstring& FBXDecoderFactory::getID() const {
  return decoder::id();
}
const std::wstring& FBXDecoderFactory::getName() const {
  return decoder::name();
}
const std::wstring& FBXDecoderFactory::getDescription() const {
  return decoder::description();
}

const vrd::EncoderInfo* FBXEncoderFactory::buildEncoderInfo() {
  return buildFBXEncoderInfo();
}

vrdx::Extension* FBXResolveMapProviderFactory::create() const {
  return new FBXResolveMapProvider();
}
const std::wstring& FBXResolveMapProviderFactory::getID() const {
  return resolveMapProvider::id();
}
const std::wstring& FBXResolveMapProviderFactory::getName() const {
  return resolveMapProvider::name();
}
const std::wstring& FBXResolveMapProviderFactory::getDescription() const {
  return resolveMapProvider::description();
}
bool FBXResolveMapProviderFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return isFbxURI(uri);
}

} // namespace fbx
