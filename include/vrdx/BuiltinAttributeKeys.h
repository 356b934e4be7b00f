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

/// The 69 float material keys: ten texture slots with their transform values
/// (su, sv, tu, tv, rw), four colours (r, g, b) and seven scalars.
#define VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(X)                                                                            \
  X(ambient_b)                                                                                                         \
  X(ambient_g)                                                                                                         \
  X(ambient_r)                                                                                                         \
  X(bumpValue)                                                                                                         \
  X(bumpmap_rw)                                                                                                        \
  X(bumpmap_su)                                                                                                        \
  X(bumpmap_sv)                                                                                                        \
  X(bumpmap_tu)                                                                                                        \
  X(bumpmap_tv)                                                                                                        \
  X(color_b)                                                                                                           \
  X(color_g)                                                                                                           \
  X(color_r)                                                                                                           \
  X(colormap_rw)                                                                                                       \
  X(colormap_su)                                                                                                       \
  X(colormap_sv)                                                                                                       \
  X(colormap_tu)                                                                                                       \
  X(colormap_tv)                                                                                                       \
  X(dirtmap_rw)                                                                                                        \
  X(dirtmap_su)                                                                                                        \
  X(dirtmap_sv)                                                                                                        \
  X(dirtmap_tu)                                                                                                        \
  X(dirtmap_tv)                                                                                                        \
  X(emissive_b)                                                                                                        \
  X(emissive_g)                                                                                                        \
  X(emissive_r)                                                                                                        \
  X(emissivemap_rw)                                                                                                    \
  X(emissivemap_su)                                                                                                    \
  X(emissivemap_sv)                                                                                                    \
  X(emissivemap_tu)                                                                                                    \
  X(emissivemap_tv)                                                                                                    \
  X(metallic)                                                                                                          \
  X(metallicmap_rw)                                                                                                    \
  X(metallicmap_su)                                                                                                    \
  X(metallicmap_sv)                                                                                                    \
  X(metallicmap_tu)                                                                                                    \
  X(metallicmap_tv)                                                                                                    \
  X(normalmap_rw)                                                                                                      \
  X(normalmap_su)                                                                                                      \
  X(normalmap_sv)                                                                                                      \
  X(normalmap_tu)                                                                                                      \
  X(normalmap_tv)                                                                                                      \
  X(occlusionmap_rw)                                                                                                   \
  X(occlusionmap_su)                                                                                                   \
  X(occlusionmap_sv)                                                                                                   \
  X(occlusionmap_tu)                                                                                                   \
  X(occlusionmap_tv)                                                                                                   \
  X(opacity)                                                                                                           \
  X(opacitymap_cutoff)                                                                                                 \
  X(opacitymap_rw)                                                                                                     \
  X(opacitymap_su)                                                                                                     \
  X(opacitymap_sv)                                                                                                     \
  X(opacitymap_tu)                                                                                                     \
  X(opacitymap_tv)                                                                                                     \
  X(reflectivity)                                                                                                      \
  X(roughness)                                                                                                         \
  X(roughnessmap_rw)                                                                                                   \
  X(roughnessmap_su)                                                                                                   \
  X(roughnessmap_sv)                                                                                                   \
  X(roughnessmap_tu)                                                                                                   \
  X(roughnessmap_tv)                                                                                                   \
  X(shininess)                                                                                                         \
  X(specular_b)                                                                                                        \
  X(specular_g)                                                                                                        \
  X(specular_r)                                                                                                        \
  X(specularmap_rw)                                                                                                    \
  X(specularmap_su)                                                                                                    \
  X(specularmap_sv)                                                                                                    \
  X(specularmap_tu)                                                                                                    \
  X(specularmap_tv)

/// The 14 string material keys, one callback per kind: TEXTURE(id) for the ten
/// texture slots (their key text; set only through the texture arrays),
/// VALUE(id) for the three plain texts, DERIVED(id) for "color.rgb", which only
/// shapes answer.
#define VRDX_BUILTIN_MATERIAL_STRING_KEYS(TEXTURE, VALUE, DERIVED)                                                     \
  TEXTURE(bumpmap)                                                                                                     \
  DERIVED(color_rgb)                                                                                                   \
  TEXTURE(colormap)                                                                                                    \
  TEXTURE(dirtmap)                                                                                                     \
  TEXTURE(emissivemap)                                                                                                 \
  TEXTURE(metallicmap)                                                                                                 \
  VALUE(name)                                                                                                          \
  TEXTURE(normalmap)                                                                                                   \
  TEXTURE(occlusionmap)                                                                                                \
  TEXTURE(opacitymap)                                                                                                  \
  VALUE(opacitymap_mode)                                                                                               \
  TEXTURE(roughnessmap)                                                                                                \
  VALUE(shader)                                                                                                        \
  TEXTURE(specularmap)

/// The four colours of a material, each an r, g, b vector. X(id) per colour.
#define VRDX_BUILTIN_MATERIAL_COLORS(X) X(ambientColor) X(diffuseColor) X(emissiveColor) X(specularColor)

/// The nine texture arrays of a material. X(id) per array.
#define VRDX_BUILTIN_MATERIAL_TEXTURE_ARRAYS(X)                                                                        \
  X(bumpMap)                                                                                                           \
  X(diffuseMap) X(emissiveMap) X(metallicMap) X(normalMap) X(occlusionMap) X(opacityMap) X(roughnessMap)               \
      X(specularMap)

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
