//===- util/TexturePacker.h - Packing texture regions into atlases --------===//
#ifndef UTIL_TEXTUREPACKER_H
#define UTIL_TEXTUREPACKER_H

#include "vrd/Export.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace util {

/// Places regions of given sizes into atlases. Packers hold no state; one
/// object serves any number of calls.
class VRD_API ITexturePacker {
public:
  /// The size of a region or of an atlas.
  struct Dimension {
    uint32_t width = 0;
    uint32_t height = 0;
    /// Of the pixel format; 0 for an atlas that received nothing.
    uint32_t bytesPerPixel = 0;
  };

  /// Where one region went: columns xMin ≤ x < xMax and rows yMin ≤ y < yMax
  /// of atlas atlasIndex, or atlasIndex −1 when it was not placed.
  struct Rectangle {
    int32_t atlasIndex = -1;
    uint32_t xMin = 0;
    uint32_t xMax = 0;
    uint32_t yMin = 0;
    uint32_t yMax = 0;
  };

  virtual ~ITexturePacker();
  /// Changes the region sizes in place before pack() is called on them.
  virtual void adjustDimensions(std::vector<Dimension>& dimensions) const = 0;
  /// Fills \p atlases (creation order) and \p rectangles (one per region, in
  /// input order).
  virtual void pack(uint32_t maxWidth, uint32_t maxHeight, const std::vector<Dimension>& dimensions,
                    std::vector<Dimension>& atlases, std::vector<Rectangle>& rectangles) const = 0;
};

/// Packs many regions into few atlases of at most maxWidth × maxHeight
/// (each side the largest power of two not above the limit). Sides are
/// rounded up to powers of two; the largest regions go first, each into the
/// first atlas of its bytes per pixel that has room, at the first free cell
/// of a grid of its own size (rows from the top, columns from the left).
/// Atlases are then halved while their right or lower half stays empty.
class VRD_API TexturePackerI3s final : public ITexturePacker {
public:
  /// A region being packed.
  struct Item {
    size_t index = 0;
    uint64_t width = 0;
    uint64_t height = 0;
    uint32_t bytesPerPixel = 0;
    uint64_t x = 0;
    uint64_t y = 0;
  };

  /// A placed rectangle of a bin.
  struct Box {
    uint64_t xMin, xMax, yMin, yMax;
  };

  /// The occupied rectangles of one atlas.
  struct Bin {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t freeArea = 0;
    std::vector<Box> placed;
    /// With a grain above 0, occupancy in cells of grain × grain pixels (every
    /// side is a multiple of the grain), one bit per cell, rows of
    /// wordsPerRow words: the same first free cell, found without testing
    /// every placed rectangle.
    uint64_t grain = 0;
    size_t wordsPerRow = 0;
    std::vector<uint64_t> occupancy;

    /// Places \p item at the first free cell of its grid; false when none.
    bool insert(Item& item);
    /// The first placed rectangle (placement order) that overlaps \p box;
    /// touching edges do not overlap. Null when none.
    const Box* findOverlap(const Box& box) const;
  };

  struct Atlas {
    uint64_t width = 0;
    uint64_t height = 0;
    uint32_t bytesPerPixel = 0;
    Bin bin;
  };

  /// Larger area first, then greater height; equal sizes keep their input
  /// order (the sort is stable, so atlases repeat across runs).
  static bool compareBySize(const Item& a, const Item& b);
  /// The smallest power of two not below \p n; 0 stays 0.
  static uint64_t roundUpToPowerOfTwo(uint64_t n);
  /// The largest power of two not above \p n; 0 stays 0.
  static uint64_t roundDownToPowerOfTwo(uint64_t n);

  void adjustDimensions(std::vector<Dimension>& dimensions) const override;
  void pack(uint32_t maxWidth, uint32_t maxHeight, const std::vector<Dimension>& dimensions,
            std::vector<Dimension>& atlases, std::vector<Rectangle>& rectangles) const override;
};

/// Gives every region an atlas of exactly its size (cut-out textures).
class VRD_API IdentityTexturePacker final : public ITexturePacker {
public:
  void adjustDimensions(std::vector<Dimension>& dimensions) const override;
  void pack(uint32_t maxWidth, uint32_t maxHeight, const std::vector<Dimension>& dimensions,
            std::vector<Dimension>& atlases, std::vector<Rectangle>& rectangles) const override;
};

} // namespace util

#endif // UTIL_TEXTUREPACKER_H
