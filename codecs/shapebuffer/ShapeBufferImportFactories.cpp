//===- codecs/shapebuffer/ShapeBufferImportFactories.cpp - Factories of the shape-buffer readers ===//
#include "codecs/shapebuffer/ShapeBufferImportFactories.h"

#include "codecs/registration/ExtensionProbe.h"

#include "vrdx/URI.h"

namespace shapebuffer {

// Only the extension decides; the stream is not opened here.
bool ShapeBufferResolveMapProviderFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return codecs::hasLowerCasedExtension(uri, {L".shapebuffer", L".multipatch"});
}

// The null test must come first, as the later calls dereference the pointer. A plain file URI is
// refused even when it names a shape buffer.
bool ShapeBufferAdaptorFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return uri != nullptr && uri->isComposite() && uri->getScheme() == L"shp";
}

} // namespace shapebuffer
