//===- core/databackend/ResolveMapLoading.h - Maps of container files -----===//
#ifndef VRD_CORE_DATABACKEND_RESOLVEMAPLOADING_H
#define VRD_CORE_DATABACKEND_RESOLVEMAPLOADING_H

#include "vrd/Status.h"

#include <memory>

namespace vrd {
class ResolveMap;
}

namespace vrdx {

class URI;

namespace DataBackend {

/// The resolve map of the container at \p container, made by the best
/// resolve-map provider; with \p unpackFolder every entry is first copied
/// into a file of that folder (made when missing) and the answered map points
/// at those files. Answers 0 with the map in \p result (the caller owns it),
/// or 1 with null when the provider made no map. Throws the extension
/// manager's std::invalid_argument when no provider fits, and the errors of
/// unpacking.
vrd::Status getResolveMap(const std::shared_ptr<URI>& container, const vrd::ResolveMap** result,
                          const wchar_t* unpackFolder);

} // namespace DataBackend
} // namespace vrdx

#endif // VRD_CORE_DATABACKEND_RESOLVEMAPLOADING_H
