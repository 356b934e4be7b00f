//===- codecs/usd/usdio/UsdaReader.h - USDA text into a layer -------------===//
//
// Reads the text form into the same model the writers take, so a layer
// read and written again is the text it came from, up to layout. The text
// comes from outside: blocks, tuples and dictionaries nest at most
// kMaxNesting levels, every allocation grows with text that has arrived,
// and numbers are read without the locale.
//
// What the model does not hold is read and left out with a warning line
// (metadata this layer has no field for, None entries of dictionaries);
// nothing else is dropped silently.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_USDAREADER_H
#define VRD_CODECS_USD_USDIO_USDAREADER_H

#include "codecs/usd/usdio/Error.h"
#include "codecs/usd/usdio/Layer.h"

#include <string>
#include <string_view>
#include <vector>

namespace usdio {

class UsdaReader {
public:
  static constexpr int kMaxNesting = 128;

  /// Parses \p text; \p identifier names the layer in errors and warnings.
  /// Throws usdio::Error "<identifier>:<line>:<column>: <reason>" on the
  /// first fault. Warnings, when \p warnings is given, are appended to it.
  static Layer read(std::string_view text, const std::string& identifier, std::vector<std::string>* warnings = nullptr);
  /// Reads the file at \p path; throws usdio::Error when it cannot be read.
  static Layer readFile(const std::string& path, std::vector<std::string>* warnings = nullptr);
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_USDAREADER_H
