//===- codecs/lerc/LercTypes.h - Element types and result codes of LERC ---===//
#ifndef VRD_CODECS_LERC_LERCTYPES_H
#define VRD_CODECS_LERC_LERCTYPES_H

#include <cstdint>

namespace LercNS {

using Byte = unsigned char;

/// Element type codes as LERC2 headers and the LERC interface store them.
enum class Lerc2DataType : int32_t {
  Int8 = 0,
  UInt8 = 1,
  Int16 = 2,
  UInt16 = 3,
  Int32 = 4,
  UInt32 = 5,
  Float32 = 6,
  Float64 = 7,
  Undefined = 8
};

/// Outcome of every LERC entry point; the library never throws for bad input.
enum class LercResult : int32_t { Success = 0, Failure = 1, InvalidArgument = 2, BufferTooSmall = 3 };

} // namespace LercNS

#endif // VRD_CODECS_LERC_LERCTYPES_H
