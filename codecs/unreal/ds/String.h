//===- codecs/unreal/ds/String.h - The layer's text type and number texts -===//
#ifndef VRD_CODECS_UNREAL_DS_STRING_H
#define VRD_CODECS_UNREAL_DS_STRING_H

#include <initializer_list>
#include <string>
#include <string_view>

namespace unreal::ds {

/// Text of the layer: wide characters (one code point each). Number texts are
/// made here and nowhere else, in the classic locale whatever the process's
/// global locale says.
class FString {
public:
  FString() = default;
  /// From UTF-8; invalid sequences are dropped. Null gives the empty text.
  FString(const char* utf8); // NOLINT: converting, as callers pass literals
  /// Null gives the empty text.
  FString(const wchar_t* text); // NOLINT
  FString(std::wstring text);   // NOLINT

  /// The text, NUL-terminated; valid while this object is unchanged.
  const wchar_t* operator*() const { return mText.c_str(); }
  const std::wstring& wide() const { return mText; }
  std::string toUTF8() const;
  bool IsEmpty() const { return mText.empty(); }
  int32_t Len() const { return static_cast<int32_t>(mText.size()); }

  /// The shortest decimal text that reads back as \p value, in fixed
  /// notation, with at least \p minFractionalDigits digits after the point
  /// (zeros appended): 1 -> "1.0", 0.1 -> "0.1", 1e-7 -> "0.0000001",
  /// -0.0 -> "-0.0". Non-finite values give "nan", "inf" and "-inf".
  static FString SanitizeFloat(double value, int32_t minFractionalDigits = 1);

  /// printf-like formatting of the forms this plug-in uses: "%f" (six
  /// decimals, classic locale; "nan", "inf", "-inf" for non-finite values)
  /// and "%%". Throws std::invalid_argument for any other directive and when
  /// the directives and the arguments do not pair up.
  template <typename... Args> static FString PrintfImpl(const char* format, Args... args) {
    return printfDoubles(format, {static_cast<double>(args)...});
  }

  friend bool operator==(const FString& a, const FString& b) { return a.mText == b.mText; }
  friend bool operator!=(const FString& a, const FString& b) { return a.mText != b.mText; }

private:
  static FString printfDoubles(std::string_view format, std::initializer_list<double> values);

  std::wstring mText;
};

/// "%f" of \p value: six decimals, classic locale (a helper of PrintfImpl,
/// shared with the scene writer's colours).
std::string formatFixedSix(double value);

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_STRING_H
