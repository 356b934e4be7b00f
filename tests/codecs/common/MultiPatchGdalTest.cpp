//===- tests/codecs/common/MultiPatchGdalTest.cpp - Records read by GDAL --===//
//
// GDAL's shape-binary reader is the peer: every record we write must parse
// there with our parts, points and extent. GDAL skips normals, texture
// coordinates and materials, so it judges the geometry sections and that the
// optional sections do not shift them.
//
//===----------------------------------------------------------------------===//
#include "codecs/common/MultiPatchRecord.h"
#include "support/GdalShapeBin.h"

#include <ogr_api.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

int countPoints(OGRGeometryH geometry) {
  const int children = OGR_G_GetGeometryCount(geometry);
  if (children == 0)
    return OGR_G_GetPointCount(geometry);
  int total = 0;
  for (int i = 0; i < children; ++i)
    total += countPoints(OGR_G_GetGeometryRef(geometry, i));
  return total;
}

TEST(MultiPatchGdal, WrittenRecordsParseWithTheirExtent) {
  using common::mpr::MultiPatchRecord;
  for (int normals : {0, 1})
    for (int textured : {0, 1})
      for (int materials : {0, 1}) {
        SCOPED_TRACE(normals * 100 + textured * 10 + materials);
        // Two rings of four points: an outer ring and one hole.
        MultiPatchRecord record(2, 8, normals ? 8 : 0, textured ? 8 : 0, 2, materials ? 1 : 0, 3);
        const double xy[] = {0, 0, 0, 10, 10, 10, 10, 0, 2, 2, 4, 2, 4, 4, 2, 4};
        std::copy(xy, xy + 16, record.points.begin());
        for (int i = 0; i < 8; ++i)
          record.pointsZ[i] = 1.0 + i;
        const double box[] = {0, 0, 10, 10};
        std::copy(box, box + 4, record.box);
        record.minZ = 1;
        record.maxZ = 8;
        record.parts = {0, 4};
        record.partDesc = {2, 3};
        if (materials) {
          record.partDesc = {2 | (0 << 16), 3 | (0 << 16)};
          auto block = std::make_unique<common::mpr::MaterialBlock>();
          block->properties.push_back(std::make_unique<common::mpr::MaterialPropertyColor>());
          record.blocks.push_back(std::move(block));
          record.materials = {0, 4};
        }
        std::vector<unsigned char> bytes(record.getSize());
        ASSERT_EQ(record.write(bytes.data(), 0), bytes.size());

        OGRGeometry* geometry = nullptr;
        ASSERT_EQ(OGRCreateFromShapeBin(bytes.data(), &geometry, static_cast<int>(bytes.size())), OGRERR_NONE);
        ASSERT_NE(geometry, nullptr);
        const auto handle = reinterpret_cast<OGRGeometryH>(geometry);
        OGREnvelope3D envelope;
        OGR_G_GetEnvelope3D(handle, &envelope);
        EXPECT_EQ(envelope.MinX, 0);
        EXPECT_EQ(envelope.MaxX, 10);
        EXPECT_EQ(envelope.MinY, 0);
        EXPECT_EQ(envelope.MaxY, 10);
        EXPECT_EQ(envelope.MinZ, 1);
        EXPECT_EQ(envelope.MaxZ, 8);
        // GDAL closes each ring with a copy of its first point.
        EXPECT_EQ(countPoints(handle), 10);
        EXPECT_EQ(OGR_G_Is3D(handle), 1) << OGR_G_GetGeometryName(handle);
        OGR_G_DestroyGeometry(handle);
      }
}

} // namespace
