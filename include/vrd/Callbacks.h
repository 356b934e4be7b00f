//===- vrd/Callbacks.h - Receiver of generate results ---------------------===//
#ifndef VRD_CALLBACKS_H
#define VRD_CALLBACKS_H

#include "vrd/Export.h"
#include "vrd/Status.h"

#include <cstddef>
#include <cstdint>

namespace vrd {

/// Severity of a rule error record.
enum SRLErrorLevel : int32_t {
  SRLERROR_ERROR = 0,
  SRLERROR_WARNING = 1,
  SRLERROR_INFO = 2,
};

/// The host's receiver of everything a generate call reports: errors, prints,
/// reports, evaluated attributes, progress and coordinate queries. The host
/// implements it and keeps it alive for the whole call; the runtime may call
/// it from worker threads. Every text argument is a NUL-terminated wide
/// string owned by the caller, valid during the call only.
class VRD_API Callbacks {
public:
  /// What srlGetCoord answers.
  enum CoordSelector : int32_t {
    COORD_PROJECTED_X = 0, ///< easting
    COORD_PROJECTED_Y = 1, ///< northing
    COORD_LATITUDE = 2,    ///< degrees
    COORD_LONGITUDE = 3,   ///< degrees
    COORD_ELEVATION = 4,
    COORD_RESERVED_5 = 5,
    COORD_RESERVED_6 = 6,
    COORD_RESERVED_7 = 7,
  };

  /// What progress answers: whether the generate call goes on.
  enum Continuation : int32_t {
    CONTINUE = 0,
    CANCEL = 1,           ///< stop after finishing the encoders
    CANCEL_NO_FINISH = 2, ///< stop without finishing the encoders
  };

  /// A generate error of one initial shape.
  virtual Status generateError(size_t isIndex, Status status, const wchar_t* message) = 0;
  /// An error (level 0) or warning (level 1) about an asset.
  virtual Status assetError(size_t isIndex, int32_t level, const wchar_t* key, const wchar_t* uri,
                            const wchar_t* message) = 0;
  /// A rule error record: the shape, the method and program counter it
  /// happened at.
  virtual Status srlError(size_t isIndex, int32_t shapeID, SRLErrorLevel level, int32_t methodId, int32_t pc,
                          const wchar_t* message) = 0;
  /// The print output of one shape.
  virtual Status srlPrint(size_t isIndex, int32_t shapeID, const wchar_t* text) = 0;
  virtual Status srlReportBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value) = 0;
  virtual Status srlReportFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value) = 0;
  virtual Status srlReportString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value) = 0;
  /// One evaluated rule attribute.
  virtual Status attrBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value) = 0;
  virtual Status attrFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value) = 0;
  virtual Status attrString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value) = 0;
  /// One evaluated array attribute: \p count values in \p nRows rows.
  virtual Status attrBoolArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const bool* values, size_t count,
                               size_t nRows) = 0;
  virtual Status attrFloatArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const double* values, size_t count,
                                size_t nRows) = 0;
  virtual Status attrStringArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* const* values,
                                 size_t count, size_t nRows) = 0;
  /// A georeferenced coordinate of the model point (x east, y up, z south).
  /// The default has no georeference: it answers x for 0, -z for 1, a
  /// latitude and a longitude on a sphere of the equatorial WGS 84
  /// circumference for 2 and 3, y for 4 and 0.0 for 5-7; any other selector
  /// answers 0.0 with status 1. \p stat may be null.
  virtual double srlGetCoord(size_t isIndex, CoordSelector selector, double x, double y, double z,
                             Status* stat = nullptr);
  /// The share of the call done so far, in percent. The default continues.
  virtual Continuation progress(float percentageCompleted);

  virtual ~Callbacks();

protected:
  Callbacks() = default;
  Callbacks(const Callbacks&) = default;
  Callbacks& operator=(const Callbacks&) = default;
};

} // namespace vrd

#endif // VRD_CALLBACKS_H
