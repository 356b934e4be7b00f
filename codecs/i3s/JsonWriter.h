//===- codecs/i3s/JsonWriter.h - Compact JSON of scene-layer documents ----===//
//
// Every scene-layer document is written by one streaming writer that emits
// no white space and fixes the text of numbers and strings, so that the
// documents come out byte for byte the same on every run and under any
// locale.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_I3S_JSONWRITER_H
#define VRD_CODECS_I3S_JSONWRITER_H

#include "codecs/i3s/Writer.h"

#include <boost/container/small_vector.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace i3s {

/// Room enough for the text of any double that appendNumberText writes.
constexpr size_t NUMBER_TEXT_CAPACITY = 40;

/// Writes the number text of the finite value \p x into \p out (at least
/// NUMBER_TEXT_CAPACITY bytes) and answers its length: precision 15 with
/// the trailing zeros of the fraction dropped, fixed notation for 0 and for
/// magnitudes in [0.001, 100000), scientific otherwise ("1.0e05",
/// "9.9e-04").
size_t formatNumberText(double x, char* out);

/// Writes keys and values in order; the separators follow from the nesting.
/// Keys are strings written where an object expects a key.
class JsonWriter {
public:
  JsonWriter();

  void startObject();
  void endObject();
  void startArray();
  void endArray();

  /// A key or a string value: \p length bytes of UTF-8, escaped.
  void writeString(const char* bytes, size_t length);
  void writeString(std::string_view text) { writeString(text.data(), text.size()); }

  void writeNull();
  void writeBool(bool value);
  void writeInt(int32_t value);
  /// A value that is negative as a signed number is written as its unsigned
  /// 32-bit value.
  void writeUint(uint32_t value);
  void writeUint64(uint64_t value);
  /// NaN and the infinities are the strings "nan", "+inf" and "-inf".
  void writeDouble(double value);

  const std::string& getText() const { return mText; }
  std::string takeText() { return std::move(mText); }

private:
  struct Level {
    bool inArray;
    size_t valueCount;
  };

  void separate();
  void open(bool inArray, char bracket);
  void close(char bracket);
  void appendUnsigned(uint64_t value);

  std::string mText;
  boost::container::small_vector<Level, 32> mStack;
};

/// Everything a scene layer writes.
class Serializable {
public:
  virtual void write(Writer& writer) = 0;
  virtual ~Serializable() = default;
};

/// A document of a layer: serialized into a fresh JSON writer and handed to
/// the output writer as one file under getPath() + getFileName().
class JsonElement : public Serializable {
public:
  /// Throws vrdx::StatusException 43 when the writer does not take the
  /// whole text; that is logged as a failed write of the path.
  void write(Writer& writer) override;
  ~JsonElement() override = default;

  /// Writes the document into \p json; \p records may gain statistics that
  /// travel with the file.
  virtual void serialize(JsonWriter& json, Writer& writer, StatisticsRecords& records) = 0;
  /// The folder of the document relative to the layer's root: empty, or
  /// ending in "/".
  virtual std::wstring getPath() const = 0;
  virtual std::wstring getFileName() const = 0;
};

/// Logs "Encoder '<I3S encoder>' : failed to write file/block '<path>'." and
/// throws vrdx::StatusException 43.
[[noreturn]] void throwWriteFailure(const std::wstring& path);

} // namespace i3s

#endif // VRD_CODECS_I3S_JSONWRITER_H
