//===- codecs/lerc/LercInterface.h - Sizing, encoding, decoding, describing ===//
//
// The four entry points of the LERC library. They take plain numbers and
// caller-owned memory, never throw, and answer a LercResult. Data arrays hold
// numBands bands of numRows × numCols elements of the element type dataType
// (Lerc2DataType codes 0-7); valid-pixel bytes are one byte per pixel shared
// by all bands, non-zero meaning valid.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_LERC_LERCINTERFACE_H
#define VRD_CODECS_LERC_LERCINTERFACE_H

#include "codecs/lerc/LercTypes.h"

#include <cstdint>

namespace LercNS {

/// Size in bytes of the LERC2 blob of all bands, in \p numBytes.
LercResult computeLercBlobSize(const void* data, uint32_t dataType, int32_t numCols, int32_t numRows, int32_t numBands,
                               const Byte* validBytes, double maxZError, uint32_t* numBytes);

/// Writes the LERC2 blob of all bands into \p outBuffer; BufferTooSmall when a
/// band does not fit (nothing of it is written).
LercResult encodeLercBlob(const void* data, uint32_t dataType, int32_t numCols, int32_t numRows, int32_t numBands,
                          const Byte* validBytes, double maxZError, Byte* outBuffer, uint32_t outBufferSize,
                          uint32_t* numBytesWritten);

/// Decodes LERC2 (versions 1-3) or LERC1 bands into \p data; with
/// \p validBytes the validity is returned (not written on failure).
LercResult decodeLercBlob(const Byte* blob, uint32_t blobSize, Byte* validBytes, int32_t numCols, int32_t numRows,
                          int32_t numBands, uint32_t dataType, void* data);

/// Describes a blob without decoding it: \p infoArray receives up to 7 values
/// (version, dataType, numCols, numRows, numBands, numValidPixels, blobSize),
/// \p dataRangeArray up to 3 (zMin, zMax, maxZError). Version 0 and dataType 6
/// stand for LERC1. Nothing is written on failure.
LercResult getLercBlobInfo(const Byte* blob, uint32_t blobSize, uint32_t* infoArray, double* dataRangeArray,
                           int32_t infoArraySize, int32_t dataRangeArraySize);

} // namespace LercNS

#endif // VRD_CODECS_LERC_LERCINTERFACE_H
