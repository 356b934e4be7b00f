//===- codecs/usd/usdio/Error.h - Failures of reading and opening ---------===//
//
// What the reading side throws: the text names the layer and, for text it
// cannot parse, the line and column ("scene.usda:12:5: expected '='").
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_ERROR_H
#define VRD_CODECS_USD_USDIO_ERROR_H

#include <stdexcept>

namespace usdio {

class Error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_ERROR_H
