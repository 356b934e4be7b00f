//===- core/hostobjects/Status.cpp - Status texts -------------------------===//
#include "vrd/Status.h"

namespace vrd {

// Maps a status to a fixed English text by a plain switch, with no allocation and no shared state.
// Each answer is a string literal, so the pointer stays valid while the library is loaded, and
// callers must neither free nor modify it. The result is never null; StatusException relies on
// that, since it builds a std::string straight from the pointer and also hands it out from what().
// A new status needs its own case here, or it ends at the generic text after the switch.
const char* getStatusDescription(Status s) {
  // No default: -Wswitch flags a status that lacks its text.
  switch (s) {
  case STATUS_OK: return "Ok.";
  // Callbacks::srlGetCoord reports this status, together with a coordinate of 0.0, for a selector
  // that none of its cases names.
  case STATUS_UNSPECIFIED_ERROR: return "Unspecified error.";
  case STATUS_OUT_OF_MEM: return "Out of memory.";
  case STATUS_RESERVED: return "Reserved.";
  case STATUS_NOT_ALL_IS_GENERATED: return "Not all initial shapes could be generated. Check generate errors.";
  case STATUS_INITIAL_SHAPE_NOT_COMPATIBLE: return "Initial shape not compatible with encoder.";
  case STATUS_FILE_NOT_FOUND: return "File not found.";
  case STATUS_FILE_ALREADY_EXISTS: return "File already exists.";
  case STATUS_COULD_NOT_OPEN_FILE: return "Could not open file.";
  case STATUS_COULD_NOT_CLOSE_FILE: return "Could not close file.";
  case STATUS_FILE_WRITE_FAILED: return "Could not write to file.";
  case STATUS_FILE_READ_FAILED: return "Could not read from file.";
  case STATUS_FILE_SEEK_FAILED: return "Could not seek in file.";
  case STATUS_FILE_TELL_FAILED: return "Could not tell write position in file.";
  case STATUS_NO_SEEK: return "Seeking not supported by callback object.";
  case STATUS_EMPTY_FILE: return "Empty file.";
  case STATUS_INVALID_URI: return "Invalid URI.";
  case STATUS_STREAMADAPTOR_NOT_FOUND: return "StreamAdaptor not found.";
  case STATUS_RESOLVEMAP_PROVIDER_NOT_FOUND: return "ResolveMapProvider not found.";
  case STATUS_DECODER_NOT_FOUND: return "Decoder not found.";
  case STATUS_ENCODER_NOT_FOUND: return "Encoder not found.";
  case STATUS_UNABLE_TO_RESOLVE: return "Unable to resolve.";
  case STATUS_CHECK_ERROR_PARAM: return "Check error parameter.";
  case STATUS_KEY_NOT_FOUND: return "Key not found.";
  case STATUS_KEY_ALREADY_TAKEN: return "Key already taken.";
  case STATUS_KEY_NOT_SUPPORTED: return "Key not supported.";
  // copyToStringBuffer sets this when the buffer cannot hold the text and its NUL. For a text of 5
  // characters, capacity 5 gives this status and capacity 6 gives STATUS_OK; in both cases the
  // size written back is 6, so a caller can retry with a buffer that fits.
  case STATUS_STRING_TRUNCATED: return "String truncated.";
  case STATUS_ILLEGAL_CALLBACK_OBJECT: return "Illegal callback object.";
  case STATUS_ILLEGAL_LOG_HANDLER: return "Illegal log handler.";
  case STATUS_ILLEGAL_LOG_LEVEL: return "Illegal log level.";
  case STATUS_ILLEGAL_VALUE: return "Illegal value.";
  case STATUS_NO_RULEFILE: return "No rule file.";
  case STATUS_NO_INITIAL_SHAPE: return "No initial shape.";
  case STATUS_SRB_ERROR: return "SRB error.";
  case STATUS_NOT_INITIALIZED: return "Not initialized.";
  case STATUS_ALREADY_INITIALIZED: return "Already initialized.";
  case STATUS_INCONSISTENT_TEXTURE_PARAMS: return "Inconsistent texture parameters.";
  case STATUS_CANCELED: return "Canceled.";
  case STATUS_UNKNOWN_ATTRIBUTE: return "Unknown attribute.";
  case STATUS_UNKNOWN_RULE: return "Unknown rule.";
  case STATUS_ARGUMENTS_MISMATCH: return "Arguments mismatch.";
  case STATUS_BUFFER_TO_SMALL: return "Buffer to small.";
  case STATUS_UNKNOWN_FORMAT: return "Unknown format.";
  case STATUS_ENCODE_FAILED: return "Encode failed";
  case STATUS_ATTRIBUTES_ALREADY_SET: return "Attributes already set.";
  case STATUS_ATTRIBUTES_NOT_SET: return "Attributes not set.";
  case STATUS_GEOMETRY_ALREADY_SET: return "Geometry already set.";
  case STATUS_GEOMETRY_NOT_SET: return "Geometry not set.";
  case STATUS_ILLEGAL_GEOMETRY: return "Illegal geometry.";
  case STATUS_NO_GEOMETRY: return "No geometry.";
  case STATUS_NO_SRB_FOUND: return "No srb file found.";
  case STATUS_MORE_THAN_ONE_SRB_FOUND: return "More than one srb file found.";
  }
  // Reached only by a value without a case above, such as an unlisted integer cast to Status.
  return "Unknown status code.";
}

} // namespace vrd
