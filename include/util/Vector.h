//===- util/Vector.h - Two- and three-component vectors -------------------===//
#ifndef UTIL_VECTOR_H
#define UTIL_VECTOR_H

#include <cmath>
#include <cstddef>

namespace util {

/// The length at or below which a vector is never divided by its length.
constexpr double kDegenerateLength = 1e-25;

/// A pair (x, y): texture coordinates (u, v) and planar points.
template <typename T> class Vector2 {
public:
  T x = T(0);
  T y = T(0);

  constexpr Vector2() = default;
  constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}

  T& operator[](size_t i) { return i == 0 ? x : y; }
  const T& operator[](size_t i) const { return i == 0 ? x : y; }

  Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
  Vector2 operator*(T s) const { return {x * s, y * s}; }
  bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Vector2& o) const { return !(*this == o); }
};

/// A triple (x, y, z): positions, normals and directions.
template <typename T> class Vector3 {
public:
  T x = T(0);
  T y = T(0);
  T z = T(0);

  constexpr Vector3() = default;
  constexpr Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

  /// Component i (0 = x, 1 = y, 2 = z); i must be below 3.
  T& operator[](size_t i) { return i == 0 ? x : (i == 1 ? y : z); }
  const T& operator[](size_t i) const { return i == 0 ? x : (i == 1 ? y : z); }

  Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(T s) const { return {x * s, y * s, z * s}; }
  Vector3& operator+=(const Vector3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(const Vector3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(T s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const Vector3& o) const { return !(*this == o); }

  T dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
  Vector3 cross(const Vector3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  T lengthSquared() const { return x * x + y * y + z * z; }
  T length() const { return std::sqrt(lengthSquared()); }

  /// Writes the length to \p length (always, even when it is tiny). Divides by
  /// it and answers true when it exceeds 1e-25; otherwise the vector becomes
  /// (0, 1, 0), the kernel's stand-in for an undefined direction, and the
  /// answer is false.
  bool normalize(T& length) {
    length = this->length();
    if (length > T(kDegenerateLength)) {
      x /= length;
      y /= length;
      z /= length;
      return true;
    }
    x = T(0);
    y = T(1);
    z = T(0);
    return false;
  }

  /// normalize without the length.
  bool normalize() {
    T length;
    return normalize(length);
  }
};

} // namespace util

#endif // UTIL_VECTOR_H
