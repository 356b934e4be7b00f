# Third-party packages, all from Debian (scripts/install-deps.sh installs them).
# Later subsystems add their packages here, next to the ones they need.

find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED CONFIG COMPONENTS
  log log_setup locale date_time thread filesystem system regex iostreams container)
find_package(PkgConfig REQUIRED)
# Insertion-ordered hash maps (tsl::ordered_map) of the linked rule-file model.
find_package(tsl-ordered-map REQUIRED CONFIG)
# The polygon tessellator of the triangulator. GLU::GLU is libGLU alone:
# OpenGL::GLU would also link GL and GLX, which a tessellator without a GL
# context never needs (and GLX makes the core export the linker's section
# bounds).
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
add_library(GLU::GLU INTERFACE IMPORTED GLOBAL)
set_target_properties(GLU::GLU PROPERTIES INTERFACE_LINK_LIBRARIES "${OPENGL_glu_LIBRARY}")

# Constrained triangulation of the boolean engine's faces and straight
# skeletons, and reference geometry for tests and benchmarks (CGAL::CGAL,
# header-only). It adds -frounding-math to what links it: in the core only
# the one-unit components that wrap it link it, PRIVATE.
set(CGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE TRUE)
find_package(CGAL 5.5 REQUIRED CONFIG)

# The adaptors plug-in: 7z archives, ZIP archives, package manifests.
find_package(LibArchive 3.6 REQUIRED)                          # LibArchive::LibArchive
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)    # PkgConfig::MINIZIP, <minizip/unzip.h>
find_package(tinyxml2 REQUIRED CONFIG)                         # tinyxml2::tinyxml2
# LZ4 blocks of the USD layer's crate files.
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)         # PkgConfig::LZ4, <lz4.h>
# In-memory gzip streams of the codec layer.
find_package(ZLIB REQUIRED)                                     # ZLIB::ZLIB
# Raster images of every format an image-library driver reads from memory
# (texture decoders of the codecs plug-in).
find_package(GDAL 3.6 REQUIRED CONFIG)                          # GDAL::GDAL
# JPEG textures: compression, decompression and lossless transforms.
find_package(libjpeg-turbo 2.1 REQUIRED CONFIG)                 # libjpeg-turbo::jpeg, libjpeg-turbo::turbojpeg
# DXT3 compression and DDS output of the DXT texture encoder; nvtt ships no
# CMake or pkg-config file.
find_path(NVTT_INCLUDE_DIR nvtt/nvtt.h REQUIRED)
find_library(NVTT_LIBRARY nvtt REQUIRED)
add_library(NVTT::nvtt INTERFACE IMPORTED GLOBAL)                # NVTT::nvtt
set_target_properties(NVTT::nvtt PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${NVTT_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${NVTT_LIBRARY}")
# The JSON of glTF documents (the glTF document layer, codecs/gltf/gltfio).
find_package(nlohmann_json 3.11 REQUIRED CONFIG)                # nlohmann_json::nlohmann_json
# COLLADA documents (codecs/collada): OpenCOLLADA's SAX loader over libxml2.
# Only its static archives are linked, never OPENCOLLADA_LIBRARIES nor its
# bundled zlib_static (it defines deflate/inflate and would shadow the
# system zlib); OpenCOLLADA::Loader gathers the archives with their headers
# as system headers.
find_package(LibXml2 REQUIRED)                                  # LibXml2::LibXml2
find_package(OpenCOLLADA REQUIRED CONFIG)
add_library(OpenCOLLADA::Loader INTERFACE IMPORTED GLOBAL)      # OpenCOLLADA::Loader
set_target_properties(OpenCOLLADA::Loader PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${OPENCOLLADA_INCLUDE_DIRS}"
  INTERFACE_INCLUDE_DIRECTORIES "${OPENCOLLADA_INCLUDE_DIRS}"
  INTERFACE_LINK_LIBRARIES
    "OpenCOLLADASaxFrameworkLoader_static;OpenCOLLADAFramework_static;GeneratedSaxParser_static;OpenCOLLADABaseUtils_static;MathMLSolver_static;buffer_static;ftoa_static;UTF_static;LibXml2::LibXml2")
# The stream writer of the COLLADA encoder (codecs/collada), on the same
# base utilities.
add_library(OpenCOLLADA::StreamWriter INTERFACE IMPORTED GLOBAL)  # OpenCOLLADA::StreamWriter
set_target_properties(OpenCOLLADA::StreamWriter PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${OPENCOLLADA_INCLUDE_DIRS}"
  INTERFACE_INCLUDE_DIRECTORIES "${OPENCOLLADA_INCLUDE_DIRS}"
  INTERFACE_LINK_LIBRARIES "OpenCOLLADAStreamWriter_static;OpenCOLLADA::Loader")

if(VRD_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # Test oracles run with Debian's interpreter, which has Debian's modules;
  # the python3 first on PATH may be another installation.
  set(VRD_PYTHON3 /usr/bin/python3)
  # Independent readers that tests compare with (test-only dependencies).
  find_package(uriparser 0.9 REQUIRED CONFIG)
endif()
if(VRD_BUILD_TESTS OR VRD_BUILD_BENCHMARKS)
  # A second glTF reader: for the documents the glTF codecs write, and the
  # decoder benchmark's peer.
  find_package(TinyGLTF REQUIRED CONFIG)
  # Realistic models read by libassimp, and the peer of the encode
  # preparation benchmarks (assimp::assimp).
  find_package(assimp CONFIG REQUIRED)
endif()
if(VRD_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
  # The hash map the attribute store's read path is compared with.
  find_package(absl REQUIRED CONFIG)
  find_package(uriparser 0.9 REQUIRED CONFIG)
  # The MD5 baseline of the texture benchmarks (OpenSSL::Crypto).
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
  # The peer of the ring-relation benchmarks (GEOS::geos_c).
  find_package(GEOS REQUIRED CONFIG)
  # The peer of the texture packer benchmark (stb_rect_pack, PkgConfig::STB).
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
  # The peer of the PNG texture decoder benchmark (PNG::PNG).
  find_package(PNG REQUIRED)
  # The peer of the TIFF texture encoder benchmark (TIFF::TIFF).
  find_package(TIFF REQUIRED)
  # The peer of the derivation benchmark: OpenMP through g++'s own libgomp
  # (OpenMP::OpenMP_CXX; comes with g++, no package of its own).
  find_package(OpenMP REQUIRED COMPONENTS CXX)
endif()
