//===- core/values/Array.cpp - Rule arrays: text form and checks ----------===//
#include "core/values/Array.h"

#include "core/values/Constants.h"
#include "core/values/ValueText.h"

#include <charconv>
#include <stdexcept>

namespace GC {

namespace {

// Texts longer than this many characters are cut at the next element.
constexpr std::size_t kElisionLength = 10000;

} // namespace

// The 64-bit maximum has 20 digits, so 24 bytes hold every count and the conversion cannot run out
// of room. The digits are plain char and are widened one by one as they are appended.
static void appendCount(std::wstring& out, std::uint64_t n) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, res.ptr);
}

static void appendElementText(std::wstring& out, double x) {
  appendValueText(out, x);
}
// The comparison picks the bool overload of appendValueText. Passing the byte itself would be
// ambiguous, as it converts equally well to double and to bool.
static void appendElementText(std::wstring& out, unsigned char b) {
  appendValueText(out, b != 0);
}
// A string element must not be null, as its text is read through the pointer.
static void appendElementText(std::wstring& out, const StringPtr& s) {
  appendValueText(out, s);
}

template <typename T> static const StringPtr& emptyArrayText() {
  // One per element type, as every empty array of that type answers it.
  static const StringPtr text = std::make_shared<std::wstring>(L"(0)[]");
  return text;
}

template <typename T> static StringPtr makeVectorText(const std::vector<T>& elements) {
  const std::size_t n = elements.size();
  auto text = std::make_shared<std::wstring>();
  std::wstring& out = *text;
  out += L'(';
  appendCount(out, n);
  out += L")[";
  for (std::size_t i = 0; i < n; ++i) {
    if (i != 0)
      out += L',';
    appendElementText(out, elements[i]);
    // The length is tested after an element is added, so a text can pass the limit by that
    // element. The second condition keeps "0 more" from appearing: with n = 5000 and the limit
    // reached at i = 4000, 999 are reported, but at i = 4999 the text just closes.
    if (out.size() >= kElisionLength && i + 1 < n) {
      out += L",...(";
      appendCount(out, n - i - 1);
      out += L" more)";
      break;
    }
  }
  out += L']';
  return text;
}

// Needs rows × columns to equal the element count and columns to be above 0, or the remainder
// below would divide by zero. The Array constructor and the empty test in toString() see to both.
template <typename T>
static StringPtr makeMatrixText(const std::vector<T>& elements, std::uint64_t rows, std::uint64_t columns) {
  const std::size_t n = elements.size();
  // Column widths need every element's text first.
  std::vector<std::wstring> cells(n);
  std::vector<std::size_t> widths(columns, 0);
  for (std::size_t i = 0; i < n; ++i) {
    appendElementText(cells[i], elements[i]);
    std::size_t& w = widths[i % columns];
    if (cells[i].size() > w)
      w = cells[i].size();
  }
  auto text = std::make_shared<std::wstring>();
  std::wstring& out = *text;
  out += L'(';
  appendCount(out, rows);
  out += L'x';
  appendCount(out, columns);
  out += L')';
  std::size_t i = 0;
  for (std::uint64_t r = 0; r < rows; ++r) {
    out += L'\n';
    for (std::uint64_t c = 0; c < columns; ++c, ++i) {
      // Right-aligns the cell behind a gap of three blanks: "7" in a column of width 2 gets 2 - 1
      // + 3 = 4. The subtraction cannot wrap, because widths[c] is the longest cell of that
      // column.
      out.append(widths[c] - cells[i].size() + 3, L' ');
      out += cells[i];
      if (out.size() >= kElisionLength && i + 1 < n) {
        out += L" ...(";
        appendCount(out, n - i - 1);
        out += L" more)";
        return text;
      }
    }
  }
  return text;
}

template <typename T> StringPtr Array<T>::toString() const {
  if (empty())
    return emptyArrayText<T>();
  // Held while the text is built, so threads that ask at the same time wait and then get the same
  // object. The empty case returns earlier and needs no lock.
  std::lock_guard<std::mutex> lock(mTextMutex);
  if (!mText)
    mText = mRows < 2 ? makeVectorText(*mElements) : makeMatrixText(*mElements, mRows, columns());
  return mText;
}

// The header declares these instantiations extern, so the code of toString() comes from here. A
// further element type needs a line in both places and an appendElementText overload.
template class Array<double>;
template class Array<unsigned char>;
template class Array<StringPtr>;

void checkArraySize(std::uint64_t count, std::uint64_t limit) {
  if (count > limit)
    throw std::runtime_error("Array size " + std::to_string(count) + " exceeds maximum size " + std::to_string(limit));
}

// A negative setting must not reach the cast, where -1 would become a huge limit. With 0,
// checkArraySize lets just empty arrays through.
std::uint64_t arraySizeLimit(std::int32_t maxArraySize) {
  return maxArraySize > 0 ? static_cast<std::uint64_t>(maxArraySize) : 0;
}

void throwDimensionMismatch(std::uint64_t rowsA, std::uint64_t columnsA, std::uint64_t rowsB, std::uint64_t columnsB) {
  throw std::runtime_error("Array dimensions do not match: (" + std::to_string(rowsA) + "x" + std::to_string(columnsA) +
                           ") vs. (" + std::to_string(rowsB) + "x" + std::to_string(columnsB) + ")");
}

} // namespace GC
