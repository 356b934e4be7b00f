# Functions that create the project's targets, so that every component,
# plug-in and test gets the same flags and layout.

# vrd_add_core_component(<name> SOURCES ... [DEPENDS <targets>...] [NO_UNITY])
#
# One folder of the core (or of util) becomes an OBJECT library
# vrd_core_<name>, linked into the core shared library and into the static
# test variant. DEPENDS lists the other components and third-party targets it
# may use; keep it honest, it documents the layering. A component is built as a
# unity build unless NO_UNITY is given (batches of VRD_CORE_UNITY_BATCH_SIZE
# files, the whole folder in the sanitizer builds): file-local names must
# therefore be unique within the folder.
function(vrd_add_core_component name)
  cmake_parse_arguments(ARG "NO_UNITY" "" "SOURCES;DEPENDS" ${ARGN})
  set(target vrd_core_${name})
  add_library(${target} OBJECT ${ARG_SOURCES})
  vrd_apply_code_flags(${target})
  target_compile_definitions(${target} PRIVATE VRD_BUILDING_CORE)
  target_include_directories(${target}
    PUBLIC "${PROJECT_SOURCE_DIR}/include"
    PRIVATE "${PROJECT_SOURCE_DIR}")
  if(ARG_DEPENDS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  endif()
  if(NOT ARG_NO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VRD_CORE_UNITY_BATCH_SIZE})
  endif()
  set_target_properties(${target} PROPERTIES
    VRD_LAYER_NAME "${name}"
    VRD_LAYER_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}"
    VRD_LAYER_DEPENDS "${ARG_DEPENDS}")
  set_property(GLOBAL APPEND PROPERTY VRD_CORE_COMPONENTS ${target})
endfunction()

# vrd_unity_batches(<target>)
#
# Compiles the target's .cpp files in unity batches of up to eight, one
# translation unit each, which vrd_assign_unity_batches() fills once the
# folder's targets are known: the headers the files share are then parsed once
# per batch instead of once per file, which was most of the time of each file.
# scripts/unity_batches.py keeps files that define the same file-local name in
# different batches; the batch source says why its files meet, for whoever
# reads the error of a clash the scan missed.
set(VRD_UNITY_NOTE [[
// The files of one target share this translation unit: a file-local name
// (anonymous namespace, static) defined by two of them clashes here.
// scripts/unity_batches.py keeps such files apart when it sees the name at
// the start of a line, at configure time: after adding one, run cmake again.
// See CONTRIBUTING.md, "Tests".
]])
function(vrd_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  list(TRANSFORM sources PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" REGEX "^[^/]")
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(TRANSFORM sources PREPEND "${target}\t")
  set_property(GLOBAL APPEND PROPERTY VRD_UNITY_SOURCES ${sources})
  # A type in an anonymous namespace is normal in a source file; inside a
  # batch g++ would take the file for a header and warn about it.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_MODE GROUP
    UNITY_BUILD_CODE_BEFORE_INCLUDE "${VRD_UNITY_NOTE}")
endfunction()

# vrd_assign_unity_batches(<name>)
#
# Puts the sources given to vrd_unity_batches() since the last call into their
# batches, with one run of the script for all of them (its manifest is
# <build>/unity/<name>-sources.tsv).
function(vrd_assign_unity_batches name)
  get_property(sources GLOBAL PROPERTY VRD_UNITY_SOURCES)
  set_property(GLOBAL PROPERTY VRD_UNITY_SOURCES "")
  if(NOT sources)
    return()
  endif()
  list(JOIN sources "\n" manifest)
  set(manifest_file "${PROJECT_BINARY_DIR}/unity/${name}-sources.tsv")
  file(WRITE "${manifest_file}" "${manifest}\n")
  execute_process(
    COMMAND ${VRD_PYTHON3} "${PROJECT_SOURCE_DIR}/scripts/unity_batches.py" --size 8 --manifest "${manifest_file}"
    OUTPUT_VARIABLE batches
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scripts/unity_batches.py failed on ${manifest_file}")
  endif()
  string(REPLACE "\n" ";" batches "${batches}")
  foreach(line IN LISTS batches)
    if(line MATCHES "^([^\t]+)\t([0-9]+)\t(.+)$")
      set_source_files_properties("${CMAKE_MATCH_3}" TARGET_DIRECTORY ${CMAKE_MATCH_1}
        PROPERTIES UNITY_GROUP "${CMAKE_MATCH_1}_${CMAKE_MATCH_2}")
    endif()
  endforeach()
endfunction()

# vrd_apply_plugin_code_flags(<target>)
#
# The project's code flags for code that goes into plug-ins: position
# independent, every symbol hidden (each plug-in keeps its own copy; none
# interposes another's) and -fno-gnu-unique, which keeps plug-ins unloadable.
function(vrd_apply_plugin_code_flags target)
  vrd_apply_code_flags(${target})
  target_compile_options(${target} PRIVATE -fno-gnu-unique)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# vrd_add_codec_library(<name> SOURCES ... [DEPENDS <targets>...])
#
# A library of the codec layer under codecs/: a static PIC library
# vrd_codecs_<name> that plug-ins link into themselves. Everything stays
# hidden (each plug-in keeps its own copy; none interposes another's) and
# -fno-gnu-unique keeps the plug-ins unloadable. It reaches the core through
# the public headers only; DEPENDS names the codec libraries below it and
# third-party targets. The layering check knows it as codecs_<name>.
function(vrd_add_codec_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  set(target vrd_codecs_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  vrd_apply_plugin_code_flags(${target})
  vrd_unity_batches(${target})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC vrd_core)
  if(ARG_DEPENDS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  endif()
  set_target_properties(${target} PROPERTIES
    VRD_LAYER_NAME "codecs_${name}"
    VRD_LAYER_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}"
    VRD_LAYER_DEPENDS "${ARG_DEPENDS}")
  set_property(GLOBAL APPEND PROPERTY VRD_CODEC_LIBRARIES ${target})
endfunction()

# vrd_add_plugin(<name> SOURCES ... [LIBS ...])
#
# A plug-in: a MODULE library com.ostrell.vrd.<name>.so in the plug-in folder,
# linked against the core, exporting exactly its four C entry points
# (cmake/plugin.map), finding its own dependencies beside itself ($ORIGIN).
# Plug-ins built into the plug-in folder are installed into lib/vrd-plugins;
# test plug-ins name their own OUTPUT_DIRECTORY and are not installed.
function(vrd_add_plugin name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  set(target vrd_plugin_${name})
  add_library(${target} MODULE ${ARG_SOURCES})
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY "${VRD_PLUGIN_OUTPUT_DIRECTORY}")
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "com.ostrell.vrd.${name}"
    LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}"
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  vrd_apply_code_flags(${target})
  target_compile_options(${target} PRIVATE -fno-gnu-unique)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE vrd_core ${ARG_LIBS})
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin.map"
    "LINKER:--no-undefined"
    "LINKER:--exclude-libs,ALL")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/plugin.map")
  if(ARG_OUTPUT_DIRECTORY STREQUAL VRD_PLUGIN_OUTPUT_DIRECTORY)
    install(TARGETS ${target} LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}/vrd-plugins")
  endif()
  set_target_properties(${target} PROPERTIES
    VRD_LAYER_NAME "${name}"
    VRD_LAYER_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY VRD_PLUGINS ${target})
endfunction()

# vrd_add_codec(<area> SOURCES ... [LIBS ...] REGISTER <function> [TEST])
#
# A format area of the codecs plug-in: an OBJECT library vrd_codecs_<area>
# (PIC, hidden, -fno-gnu-unique) whose objects go into every plug-in or test
# that names the area, and the registration function
#   void <function>(codecs::FactoryRows& rows);
# (a plain global name) that binds the area's rows of the factory table.
# LIBS are the codec libraries and third-party targets the area uses; the
# registration library comes with every area. The area is recorded for the
# real codecs plug-in (built in codecs/CMakeLists.txt after every folder is
# read) and, like a codec library, needs its line in CONTRIBUTING's Layers.
# TEST areas (under tests/) are not recorded: only the test plug-ins and test
# executables that name them get them.
function(vrd_add_codec area)
  cmake_parse_arguments(ARG "TEST" "REGISTER" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_REGISTER MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "vrd_add_codec(${area}): REGISTER needs the plain name of a global function")
  endif()
  set(target vrd_codecs_${area})
  add_library(${target} OBJECT ${ARG_SOURCES})
  vrd_apply_plugin_code_flags(${target})
  vrd_unity_batches(${target})
  set_target_properties(${target} PROPERTIES VRD_CODEC_REGISTER "${ARG_REGISTER}")
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC vrd_codecs_registration ${ARG_LIBS})
  if(NOT ARG_TEST)
    set_target_properties(${target} PROPERTIES
      VRD_LAYER_NAME "codecs_${area}"
      VRD_LAYER_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}"
      VRD_LAYER_DEPENDS "vrd_codecs_registration;${ARG_LIBS}")
    set_property(GLOBAL APPEND PROPERTY VRD_CODEC_LIBRARIES ${target})
    set_property(GLOBAL APPEND PROPERTY VRD_CODEC_AREAS ${area})
  endif()
endfunction()

# vrd_link_codec_areas(<target> [<area>...])
#
# Compiles the codecs plug-in's entry points into <target> with the given
# areas: links their objects and the registration library, and generates the
# list the entry points walk (<target>_areas/CodecAreas.def, one
# VRD_CODEC_AREA(<function>) line per area, sorted by area name). Areas are
# named by what vrd_add_codec was given.
function(vrd_link_codec_areas target)
  set(areas ${ARGN})
  list(REMOVE_DUPLICATES areas)
  list(SORT areas)
  set(lines "")
  foreach(area IN LISTS areas)
    if(NOT TARGET vrd_codecs_${area})
      message(FATAL_ERROR "vrd_link_codec_areas(${target}): no codec area '${area}' (vrd_add_codec)")
    endif()
    get_target_property(function vrd_codecs_${area} VRD_CODEC_REGISTER)
    if(NOT function)
      message(FATAL_ERROR "vrd_link_codec_areas(${target}): '${area}' is a codec library, not an area")
    endif()
    string(APPEND lines "VRD_CODEC_AREA(${function})\n")
    target_link_libraries(${target} PRIVATE vrd_codecs_${area})
  endforeach()
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_areas")
  file(CONFIGURE OUTPUT "${folder}/CodecAreas.def"
    CONTENT "// Generated by vrd_link_codec_areas for ${target}: its codec areas, by area name.\n${lines}"
    @ONLY)
  target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/codecs/registration/EntryPoints.cpp")
  target_include_directories(${target} PRIVATE "${folder}")
  target_link_libraries(${target} PRIVATE vrd_codecs_registration)
endfunction()

# vrd_add_codecs_plugin(<name> [AREAS <area>...] [OUTPUT_DIRECTORY <dir>])
#
# A plug-in com.ostrell.vrd.<name>.so made of the codecs plug-in's entry
# points and the given areas (vrd_add_plugin, vrd_link_codec_areas). The real
# codecs plug-in gets every recorded area; test plug-ins their test areas.
function(vrd_add_codecs_plugin name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "AREAS" ${ARGN})
  set(output "")
  if(ARG_OUTPUT_DIRECTORY)
    set(output OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}")
  endif()
  vrd_add_plugin(${name} ${output})
  vrd_link_codec_areas(vrd_plugin_${name} ${ARG_AREAS})
  # Its own code is the entry points of codecs/registration.
  set_target_properties(vrd_plugin_${name} PROPERTIES VRD_LAYER_FOLDER "${PROJECT_SOURCE_DIR}/codecs/registration")
endfunction()

# vrd_add_subdirectories()
#
# Adds every immediate subfolder of the current source folder that has a
# CMakeLists.txt, in name order. New folders need no edit of their parent, so
# work on different subsystems never touches one shared list.
function(vrd_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# vrd_write_layer_manifest()
#
# Writes <build>/layering/components.tsv: one line per core component, codec
# library and plug-in with its folder, sources and DEPENDS, in declaration order. The
# layering check (scripts/check_layering.py) reads this file instead of
# parsing CMake. Runs once, after the whole source tree has been read.
function(vrd_write_layer_manifest)
  set(text "# kind\tname\tfolder\tsources\tdepends: written by CMake for scripts/check_layering.py\n")
  get_property(components GLOBAL PROPERTY VRD_CORE_COMPONENTS)
  get_property(codecs GLOBAL PROPERTY VRD_CODEC_LIBRARIES)
  get_property(plugins GLOBAL PROPERTY VRD_PLUGINS)
  foreach(kind IN ITEMS component codec plugin)
    if(kind STREQUAL "component")
      set(targets ${components})
    elseif(kind STREQUAL "codec")
      set(targets ${codecs})
    else()
      set(targets ${plugins})
    endif()
    foreach(target IN LISTS targets)
      get_target_property(name ${target} VRD_LAYER_NAME)
      get_target_property(folder ${target} VRD_LAYER_FOLDER)
      get_target_property(sources ${target} SOURCES)
      set(depends "")
      if(NOT kind STREQUAL "plugin")
        get_target_property(depends ${target} VRD_LAYER_DEPENDS)
      endif()
      file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${folder}")
      string(JOIN "," sources ${sources})
      string(JOIN "," depends ${depends})
      string(APPEND text "${kind}\t${name}\t${folder}\t${sources}\t${depends}\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/layering/components.tsv" CONTENT "${text}" @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL vrd_write_layer_manifest)
