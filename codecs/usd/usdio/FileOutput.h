//===- codecs/usd/usdio/FileOutput.h - Whole files written at once --------===//
#ifndef VRD_CODECS_USD_USDIO_FILEOUTPUT_H
#define VRD_CODECS_USD_USDIO_FILEOUTPUT_H

#include <cstddef>
#include <string>

namespace usdio {

/// Replaces \p path by the \p size bytes at \p data; throws
/// std::runtime_error naming the path when it cannot be created, written
/// completely or closed.
void writeWholeFile(const std::string& path, const void* data, size_t size);

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_FILEOUTPUT_H
