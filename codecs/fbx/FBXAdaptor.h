//===- codecs/fbx/FBXAdaptor.h - Streams on files embedded in FBX files ---===//
#ifndef VRD_CODECS_FBX_FBXADAPTOR_H
#define VRD_CODECS_FBX_FBXADAPTOR_H

#include "vrdx/StreamAdaptor.h"

namespace fbx {

/// Opens the files embedded in an FBX file ("fbx:" composite URIs): every
/// stream scans the FBX file again and holds the file's bytes.
class FBXAdaptor : public vrdx::StreamAdaptor {
public:
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override;
  void destroyStream(std::istream* stream) const override;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXADAPTOR_H
