//===- codecs/alembic/abcio/Exception.h - Refusals of the writer layer ----===//
//
// Every refusal of the layer (bad names, a failed stream, a closed archive)
// is an abcio::Exception, so callers catch one std::runtime_error family.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ALEMBIC_ABCIO_EXCEPTION_H
#define VRD_CODECS_ALEMBIC_ABCIO_EXCEPTION_H

#include <stdexcept>
#include <string>

namespace abcio {

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& what);
  ~Exception() override;
};

} // namespace abcio

#endif
