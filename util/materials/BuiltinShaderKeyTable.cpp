//===- util/materials/BuiltinShaderKeyTable.cpp - Built-in shader keys ----===//
#include "util/BuiltinShaderKeyTable.h"

namespace util {

// The first column repeats the row's position, so inserting a row means renumbering those after it
// and adjusting BUILTIN_KEY_ROW_COUNT. With too many rows the array does not compile; with too few
// the rest is silently zero-filled. Rows are grouped by type, with the float arrays in two blocks
// around doubleSided. The last column is 0 for the float, string and BKT_NONE rows, 3 for the
// colours, 5 for the Trafo rows, and 1 for doubleSided and the textures, except diffuseMap with 2.
const BuiltinShaderKeyRow BuiltinShaderKeyTable[BUILTIN_KEY_ROW_COUNT] = {
    {0, L"bumpValue", BKT_FLOAT, 0},
    {1, L"metallic", BKT_FLOAT, 0},
    {2, L"opacity", BKT_FLOAT, 0},
    {3, L"opacityMap.cutoff", BKT_FLOAT, 0},
    {4, L"reflectivity", BKT_FLOAT, 0},
    {5, L"roughness", BKT_FLOAT, 0},
    {6, L"shininess", BKT_FLOAT, 0},
    {7, L"ambientColor", BKT_FLOAT_ARRAY, 3},
    {8, L"diffuseColor", BKT_FLOAT_ARRAY, 3},
    {9, L"emissiveColor", BKT_FLOAT_ARRAY, 3},
    {10, L"specularColor", BKT_FLOAT_ARRAY, 3},
    {11, L"doubleSided", BKT_BOOL, 1},
    {12, L"bumpmapTrafo", BKT_FLOAT_ARRAY, 5},
    {13, L"colormapTrafo", BKT_FLOAT_ARRAY, 5},
    {14, L"dirtmapTrafo", BKT_FLOAT_ARRAY, 5},
    {15, L"emissivemapTrafo", BKT_FLOAT_ARRAY, 5},
    {16, L"metallicmapTrafo", BKT_FLOAT_ARRAY, 5},
    {17, L"normalmapTrafo", BKT_FLOAT_ARRAY, 5},
    {18, L"occlusionmapTrafo", BKT_FLOAT_ARRAY, 5},
    {19, L"opacitymapTrafo", BKT_FLOAT_ARRAY, 5},
    {20, L"roughnessmapTrafo", BKT_FLOAT_ARRAY, 5},
    {21, L"specularmapTrafo", BKT_FLOAT_ARRAY, 5},
    {22, L"name", BKT_STRING, 0},
    {23, L"opacityMap.mode", BKT_STRING, 0},
    {24, L"shader", BKT_NONE, 0},
    {25, L"bumpMap", BKT_TEXTURE_ARRAY, 1},
    {26, L"diffuseMap", BKT_TEXTURE_ARRAY, 2},
    {27, L"emissiveMap", BKT_TEXTURE_ARRAY, 1},
    {28, L"metallicMap", BKT_TEXTURE_ARRAY, 1},
    {29, L"normalMap", BKT_TEXTURE_ARRAY, 1},
    {30, L"occlusionMap", BKT_TEXTURE_ARRAY, 1},
    {31, L"opacityMap", BKT_TEXTURE_ARRAY, 1},
    {32, L"roughnessMap", BKT_TEXTURE_ARRAY, 1},
    {33, L"specularMap", BKT_TEXTURE_ARRAY, 1},
};

// Zero-initialised before any constructor runs, so code loaded early reads 0.
uint64_t BuiltinShaderKeyIds[BUILTIN_KEY_ROW_COUNT];

} // namespace util
