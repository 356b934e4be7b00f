//===- tests/support/GdalShapeBin.h - GDAL's shape-binary reader ---------===//
//
// libgdal exports its reader of shape-buffer records, but declares it in a
// header it does not install. Tests of our writers use it as the peer.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_GDALSHAPEBIN_H
#define VRD_TESTS_SUPPORT_GDALSHAPEBIN_H

class OGRGeometry;

/// Parses \p bytes bytes of one record at \p shape into a new geometry owned
/// by the caller; answers an OGRErr (0 for success).
int OGRCreateFromShapeBin(unsigned char* shape, OGRGeometry** geometry, int bytes);

#endif // VRD_TESTS_SUPPORT_GDALSHAPEBIN_H
