//===- codecs/i3s/JsonWriter.cpp - Compact JSON of scene-layer documents --===//
#include "codecs/i3s/JsonWriter.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace i3s {

namespace {

// Digits kept after the decimal point. 10^15 lies below 2^53, so a fraction scaled by it is still
// an exact integer in a double.
constexpr int PRECISION = 15;
constexpr int MAX_EXPONENT10 = std::numeric_limits<double>::max_exponent10; // 308

// The literals 1e0 ... 1e308, each correctly rounded by the compiler: the
// scaling divides and multiplies by exactly these values.
constexpr double POWERS_OF_TEN[MAX_EXPONENT10 + 1] = {
    1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,
    1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,
    1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40,  1e41,  1e42,  1e43,  1e44,  1e45,  1e46,  1e47,
    1e48,  1e49,  1e50,  1e51,  1e52,  1e53,  1e54,  1e55,  1e56,  1e57,  1e58,  1e59,  1e60,  1e61,  1e62,  1e63,
    1e64,  1e65,  1e66,  1e67,  1e68,  1e69,  1e70,  1e71,  1e72,  1e73,  1e74,  1e75,  1e76,  1e77,  1e78,  1e79,
    1e80,  1e81,  1e82,  1e83,  1e84,  1e85,  1e86,  1e87,  1e88,  1e89,  1e90,  1e91,  1e92,  1e93,  1e94,  1e95,
    1e96,  1e97,  1e98,  1e99,  1e100, 1e101, 1e102, 1e103, 1e104, 1e105, 1e106, 1e107, 1e108, 1e109, 1e110, 1e111,
    1e112, 1e113, 1e114, 1e115, 1e116, 1e117, 1e118, 1e119, 1e120, 1e121, 1e122, 1e123, 1e124, 1e125, 1e126, 1e127,
    1e128, 1e129, 1e130, 1e131, 1e132, 1e133, 1e134, 1e135, 1e136, 1e137, 1e138, 1e139, 1e140, 1e141, 1e142, 1e143,
    1e144, 1e145, 1e146, 1e147, 1e148, 1e149, 1e150, 1e151, 1e152, 1e153, 1e154, 1e155, 1e156, 1e157, 1e158, 1e159,
    1e160, 1e161, 1e162, 1e163, 1e164, 1e165, 1e166, 1e167, 1e168, 1e169, 1e170, 1e171, 1e172, 1e173, 1e174, 1e175,
    1e176, 1e177, 1e178, 1e179, 1e180, 1e181, 1e182, 1e183, 1e184, 1e185, 1e186, 1e187, 1e188, 1e189, 1e190, 1e191,
    1e192, 1e193, 1e194, 1e195, 1e196, 1e197, 1e198, 1e199, 1e200, 1e201, 1e202, 1e203, 1e204, 1e205, 1e206, 1e207,
    1e208, 1e209, 1e210, 1e211, 1e212, 1e213, 1e214, 1e215, 1e216, 1e217, 1e218, 1e219, 1e220, 1e221, 1e222, 1e223,
    1e224, 1e225, 1e226, 1e227, 1e228, 1e229, 1e230, 1e231, 1e232, 1e233, 1e234, 1e235, 1e236, 1e237, 1e238, 1e239,
    1e240, 1e241, 1e242, 1e243, 1e244, 1e245, 1e246, 1e247, 1e248, 1e249, 1e250, 1e251, 1e252, 1e253, 1e254, 1e255,
    1e256, 1e257, 1e258, 1e259, 1e260, 1e261, 1e262, 1e263, 1e264, 1e265, 1e266, 1e267, 1e268, 1e269, 1e270, 1e271,
    1e272, 1e273, 1e274, 1e275, 1e276, 1e277, 1e278, 1e279, 1e280, 1e281, 1e282, 1e283, 1e284, 1e285, 1e286, 1e287,
    1e288, 1e289, 1e290, 1e291, 1e292, 1e293, 1e294, 1e295, 1e296, 1e297, 1e298, 1e299, 1e300, 1e301, 1e302, 1e303,
    1e304, 1e305, 1e306, 1e307, 1e308,
};

// The buffer needs room for 20 characters, the length of the largest uint64_t. No terminating null
// is written; the returned pointer marks the end.
char* appendDigits(char* out, uint64_t value) {
  return std::to_chars(out, out + 20, value).ptr;
}

} // namespace

// Writes x without a terminating null and returns the length. The input must be finite, which
// writeDouble ensures. Zero and magnitudes from 0.001 up to but not including 100000 are written
// plainly, others with an exponent: 1.5 gives "1.5", 100000 gives "1.0e05".
size_t formatNumberText(double x, char* out) {
  char* p = out;
  double n = std::fabs(x);
  const bool fixed = n == 0.0 || (n >= 0.001 && n < 100000.0);

  // Scientific notation scales the magnitude into [1, 10) by a power of ten.
  long exponent = 0;
  if (!fixed) {
    const double d = std::log10(n);
    if (d > 0) {
      // The cast drops the decimals of the logarithm: 250000 has about 5.4, so the exponent is 5
      // and n becomes 2.5.
      exponent = static_cast<long>(d);
      n /= POWERS_OF_TEN[exponent];
    } else if (n < 1.0) {
      const long e = static_cast<long>(-d);
      if (e > MAX_EXPONENT10) {
        // Subnormal magnitudes: 10^e itself would overflow.
        n *= POWERS_OF_TEN[MAX_EXPONENT10];
        // For the smallest subnormal, about 4.9e-324, e is 323: the factors are 1e308 and then
        // 1e15, both within the table.
        n *= POWERS_OF_TEN[e - MAX_EXPONENT10];
      } else {
        n *= POWERS_OF_TEN[e];
      }
      exponent = -e;
      // Truncating the negative logarithm usually leaves n one digit short. 0.000244140625 has e =
      // 3 and becomes 0.244140625; this step makes it 2.44140625 with exponent -4.
      if (n < 1.0) {
        n *= 10.0;
        --exponent;
      }
    }
  }

  double integerPart = 0.0;
  const double scale = POWERS_OF_TEN[PRECISION];
  // Rounds the part after the point to 15 digits, held as an integer: 0.05 becomes 50000000000000.
  double fraction = std::floor(std::modf(n, &integerPart) * scale + 0.5);
  // 0.9999999999999999 rounds to a full 10^15, which would print as 16 digits; the carry turns it
  // into 1 and a zero fraction.
  if (fraction >= scale) {
    // The fraction rounded up into the integer part.
    fraction = std::floor(fraction - scale);
    integerPart += 1.0;
    // A carry from 9 to 10 would leave two digits before the point, so the mantissa returns to 1
    // and the exponent takes the factor of ten.
    if (!fixed && integerPart >= 10.0) {
      integerPart /= 10.0;
      ++exponent;
    }
  }

  const auto integerDigits = static_cast<uint64_t>(integerPart);
  const auto fractionDigits = static_cast<uint64_t>(fraction);
  // The sign comes from x because n is a magnitude. Testing the digits makes negative zero print
  // as "0.0".
  if (std::signbit(x) && (integerDigits != 0 || fractionDigits != 0))
    *p++ = '-';
  p = appendDigits(p, integerDigits);
  *p++ = '.';
  if (fractionDigits == 0) {
    *p++ = '0';
  } else {
    // Exactly PRECISION digits with their leading zeros, trailing zeros
    // dropped.
    char digits[20];
    // The integer has lost the fraction's leading zeros, so they are put back by length. For 0.05
    // it has 14 digits, which gives one zero in front; cutting the trailing zeros leaves "05". The
    // cutting loop ends because the value is not zero here.
    const int length = static_cast<int>(appendDigits(digits, fractionDigits) - digits);
    int kept = length;
    while (digits[kept - 1] == '0')
      --kept;
    std::memset(p, '0', static_cast<size_t>(PRECISION - length));
    p += PRECISION - length;
    std::memcpy(p, digits, static_cast<size_t>(kept));
    p += kept;
  }
  if (!fixed) {
    *p++ = 'e';
    if (exponent < 0)
      *p++ = '-';
    // The exponent has at least two digits and no plus sign, as in "e05", "e-04" and "e300".
    const auto magnitude = static_cast<uint64_t>(exponent < 0 ? -exponent : exponent);
    if (magnitude < 10)
      *p++ = '0';
    p = appendDigits(p, magnitude);
  }
  return static_cast<size_t>(p - out);
}

JsonWriter::JsonWriter() {
  mText.reserve(256);
}

// Before every key and value: "," between the entries of an array, ":"
// after a key and "," after a value of an object.
void JsonWriter::separate() {
  // A value outside any array or object gets no separator and is not counted.
  if (mStack.empty())
    return;
  Level& level = mStack.back();
  // In an object, keys and values are counted alike, so an odd count means a key was just written.
  // For {"a":1,"b":2} the counts 0 to 3 give nothing, ":", "," and ":". Callers must therefore
  // alternate keys and values strictly.
  if (level.valueCount > 0)
    mText.push_back(level.inArray || level.valueCount % 2 == 0 ? ',' : ':');
  ++level.valueCount;
}

void JsonWriter::open(bool inArray, char bracket) {
  // Must run before the push, so that the new array or object counts as a value of the level
  // around it.
  separate();
  mStack.push_back({inArray, 0});
  mText.push_back(bracket);
}

// Adds no separator, since the parent level counted this value when it was opened. Each call needs
// a matching open, because popping an empty stack is undefined.
void JsonWriter::close(char bracket) {
  mStack.pop_back();
  mText.push_back(bracket);
}

void JsonWriter::startObject() {
  open(false, '{');
}

void JsonWriter::endObject() {
  close('}');
}

void JsonWriter::startArray() {
  open(true, '[');
}

void JsonWriter::endArray() {
  close(']');
}

void JsonWriter::writeString(const char* bytes, size_t length) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  separate();
  mText.push_back('"');
  for (size_t i = 0; i < length; ++i) {
    // Unsigned, so that bytes from 0x80 up are not negative and do not fall under the control
    // character test.
    const auto c = static_cast<unsigned char>(bytes[i]);
    switch (c) {
    case 0x08: mText.append("\\b"); break;
    case 0x09: mText.append("\\t"); break;
    case 0x0A: mText.append("\\n"); break;
    case 0x0C: mText.append("\\f"); break;
    case 0x0D: mText.append("\\r"); break;
    case '"': mText.append("\\\""); break;
    case '\\': mText.append("\\\\"); break;
    default:
      if (c < 0x20) {
        const char escape[] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xF]};
        mText.append(escape, sizeof(escape));
      } else {
        mText.push_back(static_cast<char>(c));
      }
    }
  }
  mText.push_back('"');
}

void JsonWriter::writeNull() {
  separate();
  mText.append("null");
}

void JsonWriter::writeBool(bool value) {
  separate();
  mText.append(value ? "true" : "false");
}

// Leaves the separator to its callers, as writeInt has to put the sign between the two.
void JsonWriter::appendUnsigned(uint64_t value) {
  char digits[20];
  mText.append(digits, appendDigits(digits, value));
}

void JsonWriter::writeInt(int32_t value) {
  separate();
  if (value < 0)
    mText.push_back('-');
  // Widening before negating in unsigned arithmetic keeps the lowest value correct: -2147483648
  // yields 2147483648, which int32_t cannot hold.
  appendUnsigned(value < 0 ? 0u - static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint64_t>(value));
}

void JsonWriter::writeUint(uint32_t value) {
  separate();
  appendUnsigned(value);
}

void JsonWriter::writeUint64(uint64_t value) {
  separate();
  appendUnsigned(value);
}

// JSON has no literals for these values, so they become strings. Both branches return before
// separate(), which writeString calls itself; a second call would upset the count of keys and
// values.
void JsonWriter::writeDouble(double value) {
  if (std::isnan(value)) {
    writeString("nan");
    return;
  }
  if (std::isinf(value)) {
    writeString(value > 0 ? "+inf" : "-inf");
    return;
  }
  separate();
  char text[NUMBER_TEXT_CAPACITY];
  mText.append(text, formatNumberText(value, text));
}

// Logs the failure and then throws, so it does not return to the caller.
void throwWriteFailure(const std::wstring& path) {
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to write file/block '%s'.") %
      std::wstring(I3S_ENCODER_ID) % path;
  throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED, "failed to write '" + util::toUTF8FromUTF16(path) + "'");
}

// The document is built completely in memory before the writer gets it, and serialize also fills
// the records that are passed along with the text.
void JsonElement::write(Writer& writer) {
  JsonWriter json;
  StatisticsRecords records;
  serialize(json, writer, records);
  const std::wstring path = getPath() + getFileName();
  // A document the writer did not take whole is a failed export, not a
  // success with a file missing.
  if (!writer.writeText(path, json.getText(), records))
    throwWriteFailure(path);
}

} // namespace i3s
