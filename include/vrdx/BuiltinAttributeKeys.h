//===- vrdx/BuiltinAttributeKeys.h - The one list of built-in key names ---===//
//
// Every built-in attribute key that shapes and materials answer by name, as
// X-macro lists of identifiers. An identifier is its key with each "." written
// "_" ("opacitymap.mode" is opacitymap_mode); no built-in key holds a "_", so
// the key is the identifier with each "_" written ".". The getter and setter
// declarations of the built-in attribute interfaces and the core's key tables
// are all generated from these lists, in the order given here: within each value
// type the keys are sorted by code unit.
//
//===----------------------------------------------------------------------===//
#ifndef VRDX_BUILTINATTRIBUTEKEYS_H
#define VRDX_BUILTINATTRIBUTEKEYS_H

/// Material keys, without the prefix "material.". X(id) per key.
#define VRDX_BUILTIN_MATERIAL_BOOL_KEYS(X) X(doubleSided)

/// The 69 float material attributes: ten texture slots with their transform
/// values (su, sv, tu, tv, rw), four colours (r, g, b) and seven scalars. An
/// element of an array key is ITEM(X, id, row, element), a single-element key
/// VALUE(X, id, row); row names a row of the built-in shader key table
/// (util::BuiltinKeyRow without its prefix "ROW_"). The names list channels and
/// components alphabetically, which is not their element order: r, g, b are
/// elements 0, 1, 2 and su, sv, tu, tv, rw elements 0 to 4.
#define VRDX_BUILTIN_MATERIAL_FLOAT_ATTRIBUTES(ITEM, VALUE, X)                                                         \
  ITEM(X, ambient_b, AMBIENTCOLOR, 2)                                                                                  \
  ITEM(X, ambient_g, AMBIENTCOLOR, 1)                                                                                  \
  ITEM(X, ambient_r, AMBIENTCOLOR, 0)                                                                                  \
  VALUE(X, bumpValue, BUMPVALUE)                                                                                       \
  ITEM(X, bumpmap_rw, BUMPMAPTRAFO, 4)                                                                                 \
  ITEM(X, bumpmap_su, BUMPMAPTRAFO, 0)                                                                                 \
  ITEM(X, bumpmap_sv, BUMPMAPTRAFO, 1)                                                                                 \
  ITEM(X, bumpmap_tu, BUMPMAPTRAFO, 2)                                                                                 \
  ITEM(X, bumpmap_tv, BUMPMAPTRAFO, 3)                                                                                 \
  ITEM(X, color_b, DIFFUSECOLOR, 2)                                                                                    \
  ITEM(X, color_g, DIFFUSECOLOR, 1)                                                                                    \
  ITEM(X, color_r, DIFFUSECOLOR, 0)                                                                                    \
  ITEM(X, colormap_rw, COLORMAPTRAFO, 4)                                                                               \
  ITEM(X, colormap_su, COLORMAPTRAFO, 0)                                                                               \
  ITEM(X, colormap_sv, COLORMAPTRAFO, 1)                                                                               \
  ITEM(X, colormap_tu, COLORMAPTRAFO, 2)                                                                               \
  ITEM(X, colormap_tv, COLORMAPTRAFO, 3)                                                                               \
  ITEM(X, dirtmap_rw, DIRTMAPTRAFO, 4)                                                                                 \
  ITEM(X, dirtmap_su, DIRTMAPTRAFO, 0)                                                                                 \
  ITEM(X, dirtmap_sv, DIRTMAPTRAFO, 1)                                                                                 \
  ITEM(X, dirtmap_tu, DIRTMAPTRAFO, 2)                                                                                 \
  ITEM(X, dirtmap_tv, DIRTMAPTRAFO, 3)                                                                                 \
  ITEM(X, emissive_b, EMISSIVECOLOR, 2)                                                                                \
  ITEM(X, emissive_g, EMISSIVECOLOR, 1)                                                                                \
  ITEM(X, emissive_r, EMISSIVECOLOR, 0)                                                                                \
  ITEM(X, emissivemap_rw, EMISSIVEMAPTRAFO, 4)                                                                         \
  ITEM(X, emissivemap_su, EMISSIVEMAPTRAFO, 0)                                                                         \
  ITEM(X, emissivemap_sv, EMISSIVEMAPTRAFO, 1)                                                                         \
  ITEM(X, emissivemap_tu, EMISSIVEMAPTRAFO, 2)                                                                         \
  ITEM(X, emissivemap_tv, EMISSIVEMAPTRAFO, 3)                                                                         \
  VALUE(X, metallic, METALLIC)                                                                                         \
  ITEM(X, metallicmap_rw, METALLICMAPTRAFO, 4)                                                                         \
  ITEM(X, metallicmap_su, METALLICMAPTRAFO, 0)                                                                         \
  ITEM(X, metallicmap_sv, METALLICMAPTRAFO, 1)                                                                         \
  ITEM(X, metallicmap_tu, METALLICMAPTRAFO, 2)                                                                         \
  ITEM(X, metallicmap_tv, METALLICMAPTRAFO, 3)                                                                         \
  ITEM(X, normalmap_rw, NORMALMAPTRAFO, 4)                                                                             \
  ITEM(X, normalmap_su, NORMALMAPTRAFO, 0)                                                                             \
  ITEM(X, normalmap_sv, NORMALMAPTRAFO, 1)                                                                             \
  ITEM(X, normalmap_tu, NORMALMAPTRAFO, 2)                                                                             \
  ITEM(X, normalmap_tv, NORMALMAPTRAFO, 3)                                                                             \
  ITEM(X, occlusionmap_rw, OCCLUSIONMAPTRAFO, 4)                                                                       \
  ITEM(X, occlusionmap_su, OCCLUSIONMAPTRAFO, 0)                                                                       \
  ITEM(X, occlusionmap_sv, OCCLUSIONMAPTRAFO, 1)                                                                       \
  ITEM(X, occlusionmap_tu, OCCLUSIONMAPTRAFO, 2)                                                                       \
  ITEM(X, occlusionmap_tv, OCCLUSIONMAPTRAFO, 3)                                                                       \
  VALUE(X, opacity, OPACITY)                                                                                           \
  VALUE(X, opacitymap_cutoff, OPACITYMAP_CUTOFF)                                                                       \
  ITEM(X, opacitymap_rw, OPACITYMAPTRAFO, 4)                                                                           \
  ITEM(X, opacitymap_su, OPACITYMAPTRAFO, 0)                                                                           \
  ITEM(X, opacitymap_sv, OPACITYMAPTRAFO, 1)                                                                           \
  ITEM(X, opacitymap_tu, OPACITYMAPTRAFO, 2)                                                                           \
  ITEM(X, opacitymap_tv, OPACITYMAPTRAFO, 3)                                                                           \
  VALUE(X, reflectivity, REFLECTIVITY)                                                                                 \
  VALUE(X, roughness, ROUGHNESS)                                                                                       \
  ITEM(X, roughnessmap_rw, ROUGHNESSMAPTRAFO, 4)                                                                       \
  ITEM(X, roughnessmap_su, ROUGHNESSMAPTRAFO, 0)                                                                       \
  ITEM(X, roughnessmap_sv, ROUGHNESSMAPTRAFO, 1)                                                                       \
  ITEM(X, roughnessmap_tu, ROUGHNESSMAPTRAFO, 2)                                                                       \
  ITEM(X, roughnessmap_tv, ROUGHNESSMAPTRAFO, 3)                                                                       \
  VALUE(X, shininess, SHININESS)                                                                                       \
  ITEM(X, specular_b, SPECULARCOLOR, 2)                                                                                \
  ITEM(X, specular_g, SPECULARCOLOR, 1)                                                                                \
  ITEM(X, specular_r, SPECULARCOLOR, 0)                                                                                \
  ITEM(X, specularmap_rw, SPECULARMAPTRAFO, 4)                                                                         \
  ITEM(X, specularmap_su, SPECULARMAPTRAFO, 0)                                                                         \
  ITEM(X, specularmap_sv, SPECULARMAPTRAFO, 1)                                                                         \
  ITEM(X, specularmap_tu, SPECULARMAPTRAFO, 2)                                                                         \
  ITEM(X, specularmap_tv, SPECULARMAPTRAFO, 3)

/// The same keys, X(id) per key.
#define VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(X)                                                                            \
  VRDX_BUILTIN_MATERIAL_FLOAT_ATTRIBUTES(VRDX_KEY_OF_ITEM, VRDX_KEY_OF_VALUE, X)

/// The 14 string material attributes: TEXTURE(T, id, row, item) for the URI of
/// one item of a texture array (set only through the texture arrays),
/// VALUE(V, id, row) for the three plain texts ("shader" is the shader's own
/// name: its row defines no key), DERIVED(D, id) for "color.rgb", which only
/// shapes answer.
#define VRDX_BUILTIN_MATERIAL_STRING_ATTRIBUTES(TEXTURE, VALUE, DERIVED, T, V, D)                                      \
  TEXTURE(T, bumpmap, BUMPMAP, 0)                                                                                      \
  DERIVED(D, color_rgb)                                                                                                \
  TEXTURE(T, colormap, DIFFUSEMAP, 0)                                                                                  \
  TEXTURE(T, dirtmap, DIFFUSEMAP, 1)                                                                                   \
  TEXTURE(T, emissivemap, EMISSIVEMAP, 0)                                                                              \
  TEXTURE(T, metallicmap, METALLICMAP, 0)                                                                              \
  VALUE(V, name, NAME)                                                                                                 \
  TEXTURE(T, normalmap, NORMALMAP, 0)                                                                                  \
  TEXTURE(T, occlusionmap, OCCLUSIONMAP, 0)                                                                            \
  TEXTURE(T, opacitymap, OPACITYMAP, 0)                                                                                \
  VALUE(V, opacitymap_mode, OPACITYMAP_MODE)                                                                           \
  TEXTURE(T, roughnessmap, ROUGHNESSMAP, 0)                                                                            \
  VALUE(V, shader, SHADER)                                                                                             \
  TEXTURE(T, specularmap, SPECULARMAP, 0)

/// The same keys, one callback per kind, X(id) per key.
#define VRDX_BUILTIN_MATERIAL_STRING_KEYS(TEXTURE, VALUE, DERIVED)                                                     \
  VRDX_BUILTIN_MATERIAL_STRING_ATTRIBUTES(VRDX_KEY_OF_ITEM, VRDX_KEY_OF_VALUE, VRDX_KEY_OF_DERIVED, TEXTURE, VALUE,    \
                                          DERIVED)

/// The four colours of a material, each an r, g, b vector: F(X, id, row).
#define VRDX_BUILTIN_MATERIAL_COLOR_ATTRIBUTES(F, X)                                                                   \
  F(X, ambientColor, AMBIENTCOLOR)                                                                                     \
  F(X, diffuseColor, DIFFUSECOLOR) F(X, emissiveColor, EMISSIVECOLOR) F(X, specularColor, SPECULARCOLOR)

/// The same colours, X(id) per colour.
#define VRDX_BUILTIN_MATERIAL_COLORS(X) VRDX_BUILTIN_MATERIAL_COLOR_ATTRIBUTES(VRDX_KEY_OF_VALUE, X)

/// The nine texture arrays of a material, each named as its shader key. X(id)
/// per array.
#define VRDX_BUILTIN_MATERIAL_TEXTURE_ARRAYS(X)                                                                        \
  X(bumpMap)                                                                                                           \
  X(diffuseMap) X(emissiveMap) X(metallicMap) X(normalMap) X(occlusionMap) X(opacityMap) X(roughnessMap) X(specularMap)

// Reduce an attribute entry to its identifier.
#define VRDX_KEY_OF_ITEM(X, id, row, element) X(id)
#define VRDX_KEY_OF_VALUE(X, id, row) X(id)
#define VRDX_KEY_OF_DERIVED(X, id) X(id)

/// Initial-shape keys (full identifiers, prefix included).
#define VRDX_BUILTIN_INITIAL_SHAPE_FLOAT_KEYS(X)                                                                       \
  X(initialShape_origin_ox)                                                                                            \
  X(initialShape_origin_oy)                                                                                            \
  X(initialShape_origin_oz)                                                                                            \
  X(initialShape_origin_px)                                                                                            \
  X(initialShape_origin_py)                                                                                            \
  X(initialShape_origin_pz)

#define VRDX_BUILTIN_INITIAL_SHAPE_STRING_KEYS(X) X(initialShape_name) X(initialShape_startRule)

/// Keys of the shape's own state. Its float keys come in two runs, those that
/// sort before "initialShape." and those after "material.", so that the shape's
/// getters can interleave the three tables in sorted order.
#define VRDX_BUILTIN_SHAPE_BOOL_KEYS(X) X(trim_horizontal) X(trim_vertical)

#define VRDX_BUILTIN_SHAPE_FLOAT_KEYS_FIRST(X) X(comp_index) X(comp_total)

#define VRDX_BUILTIN_SHAPE_FLOAT_KEYS_LAST(X)                                                                          \
  X(pivot_ox)                                                                                                          \
  X(pivot_oy)                                                                                                          \
  X(pivot_oz)                                                                                                          \
  X(pivot_px)                                                                                                          \
  X(pivot_py)                                                                                                          \
  X(pivot_pz)                                                                                                          \
  X(scope_rx)                                                                                                          \
  X(scope_ry)                                                                                                          \
  X(scope_rz)                                                                                                          \
  X(scope_sx)                                                                                                          \
  X(scope_sy)                                                                                                          \
  X(scope_sz)                                                                                                          \
  X(scope_tx)                                                                                                          \
  X(scope_ty)                                                                                                          \
  X(scope_tz)                                                                                                          \
  X(seedian)                                                                                                           \
  X(split_index)                                                                                                       \
  X(split_total)

#define VRDX_BUILTIN_SHAPE_STRING_KEYS(X) X(comp_sel)

/// The 115 keys that a shape answers, per value type in the order of its
/// getters. X(id) for a full identifier; M(id) for a material key, whose full
/// identifier is material_##id.
#define VRDX_BUILTIN_SHAPE_GETTER_BOOL_KEYS(X, M) VRDX_BUILTIN_MATERIAL_BOOL_KEYS(M) VRDX_BUILTIN_SHAPE_BOOL_KEYS(X)

#define VRDX_BUILTIN_SHAPE_GETTER_FLOAT_KEYS(X, M)                                                                     \
  VRDX_BUILTIN_SHAPE_FLOAT_KEYS_FIRST(X)                                                                               \
  VRDX_BUILTIN_INITIAL_SHAPE_FLOAT_KEYS(X)                                                                             \
  VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(M)                                                                                  \
  VRDX_BUILTIN_SHAPE_FLOAT_KEYS_LAST(X)

#define VRDX_BUILTIN_SHAPE_GETTER_STRING_KEYS(X, M)                                                                    \
  VRDX_BUILTIN_SHAPE_STRING_KEYS(X)                                                                                    \
  VRDX_BUILTIN_INITIAL_SHAPE_STRING_KEYS(X)                                                                            \
  VRDX_BUILTIN_MATERIAL_STRING_KEYS(M, M, M)

#endif // VRDX_BUILTINATTRIBUTEKEYS_H
