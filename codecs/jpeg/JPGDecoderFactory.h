//===- codecs/jpeg/JPGDecoderFactory.h - The JPEG decoder's factory -------===//
#ifndef VRD_CODECS_JPEG_JPGDECODERFACTORY_H
#define VRD_CODECS_JPEG_JPGDECODERFACTORY_H

#include "codecs/jpeg/JPGDecoder.h"
#include "codecs/registration/FactoryTemplates.h"

namespace jpeg {

/// The decoder's factory (row 7): JPEG by extension or by the URI's
/// fragment "mimetype=image/jpeg".
class JPGDecoderFactory : public codecs::TableDecoderFactory<JPGDecoderFactory, JPGDecoder, 7> {
public:
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;
};

} // namespace jpeg

#endif // VRD_CODECS_JPEG_JPGDECODERFACTORY_H
