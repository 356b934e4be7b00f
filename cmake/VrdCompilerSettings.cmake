# Compiler and linker settings shared by every target of the project.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Everything is hidden unless marked VRD_API: an ELF library exports every
# symbol otherwise, and plug-ins would interpose each other's copies.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Release without -g (CI speed), -O2 rather than CMake's -O3. Sanitizer
# builds use -Og: they only run the tests, and instrumented code compiles at
# about twice the Release cost at -O1 already; -Og takes a fifth off that and
# keeps every check. -Og reports uninitialised values it cannot prove, so that
# one stays a warning there (the Release build keeps it an error).
if(VRD_SANITIZE STREQUAL "")
  set(VRD_RELEASE_OPTIMISATION -O2)
else()
  set(VRD_RELEASE_OPTIMISATION -Og)
endif()
set(CMAKE_CXX_FLAGS_RELEASE "${VRD_RELEASE_OPTIMISATION} -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "${VRD_RELEASE_OPTIMISATION} -DNDEBUG" CACHE STRING "" FORCE)

# Files of a core component per unity batch. The sanitizer builds compile
# each component as one unit: its files share most of their headers, and
# parsing and instantiating those once instead of once per eight files took
# about a third off util/mesh under the ASan+UBSan flags (6 units, 45 s CPU,
# against one of 29 s). The Release build keeps batches of eight: its objects
# are the shipped library, whose measured figures were taken with these
# batches, and whole-folder units change which functions g++ may inline into
# which (util/mesh at -O2: 38 s CPU in six units, 25 s in one).
if(VRD_SANITIZE STREQUAL "")
  set(VRD_CORE_UNITY_BATCH_SIZE 8)
else()
  set(VRD_CORE_UNITY_BATCH_SIZE 0)
endif()

# ccache with its cache outside the checkout; CCACHE_BASEDIR makes paths
# relative so a fresh clone in another folder still hits the cache;
# pch_defines lets it cache the units that load the precompiled test header.
find_program(VRD_CCACHE ccache)
if(VRD_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_BASEDIR=${PROJECT_SOURCE_DIR};CCACHE_NOHASHDIR=1;CCACHE_SLOPPINESS=pch_defines,time_macros;${VRD_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER "${CMAKE_CXX_COMPILER_LAUNCHER}")
endif()

# GCC collects the garbage of its own heap first at 128 MB and then each time
# the heap has doubled, which took about a tenth of a large unit's compile
# time; with the first collection at 1 GB most units never collect, for about
# 100 MB more memory at peak. The objects are the same bytes either way.
add_compile_options("$<$<COMPILE_LANG_AND_ID:CXX,GNU>:--param=ggc-min-heapsize=1048576>"
                    "$<$<COMPILE_LANG_AND_ID:C,GNU>:--param=ggc-min-heapsize=1048576>")

# LLVM's linker where the compiler can use it: it links the static core into
# a test executable in about half the CPU time of GNU ld, and CI links over a
# hundred of them per build. Same inputs, same symbols, same version scripts.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VRD_HAVE_LLD)
if(VRD_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Flags for our own code only (third-party headers come in as SYSTEM includes).
# -ffp-contract=off: g++ would otherwise fuse a*b+c into FMA on FMA targets,
# and the geometry code relies on exact IEEE results. Never -ffast-math.
set(VRD_WARNING_FLAGS -Wall -Wextra -Werror)
if(NOT VRD_SANITIZE STREQUAL "")
  list(APPEND VRD_WARNING_FLAGS -Wno-error=maybe-uninitialized)
endif()
set(VRD_CODE_FLAGS -ffp-contract=off -fno-strict-aliasing)

set(VRD_SANITIZER_FLAGS "")
if(VRD_SANITIZE STREQUAL "address")
  set(VRD_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(VRD_SANITIZE STREQUAL "thread")
  set(VRD_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT VRD_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VRD_SANITIZE must be empty, 'address' or 'thread'")
endif()
# The fuzz build instruments every target for libFuzzer's coverage feedback
# and runs ASan and UBSan; the fuzz executables add libFuzzer's main. Warnings
# stay warnings: the project's -Werror set is tuned for g++.
if(VRD_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VRD_BUILD_FUZZERS needs clang (CXX=clang++); see scripts/fuzz.sh")
  endif()
  if(VRD_SANITIZER_FLAGS)
    message(FATAL_ERROR "VRD_BUILD_FUZZERS brings its own sanitizers: leave VRD_SANITIZE empty")
  endif()
  set(VRD_WARNING_FLAGS -Wall -Wextra)
  set(VRD_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${VRD_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
elseif(VRD_SANITIZER_FLAGS)
  add_compile_options(${VRD_SANITIZER_FLAGS})
  add_link_options(${VRD_SANITIZER_FLAGS})
endif()
# The checks of the ASan+UBSan build carry about a million pointers to their
# descriptions per test executable. In a position-independent executable each
# is a dynamic relocation (30 MB of them per test), which doubled the link and
# made every start apply them: that build links its executables at a fixed
# address instead, which the sanitizers do not mind.
if(VRD_SANITIZE STREQUAL "address")
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
endif()
# Test code compiles with these instead (tests/CMakeLists.txt says why).
set(VRD_TEST_SANITIZER_FLAGS ${VRD_SANITIZER_FLAGS})
if(VRD_SANITIZE STREQUAL "address")
  set(VRD_TEST_SANITIZER_FLAGS -fsanitize=address -fno-omit-frame-pointer)
endif()

# Applies the project's own flags to a target of ours.
function(vrd_apply_code_flags target)
  target_compile_options(${target} PRIVATE ${VRD_WARNING_FLAGS} ${VRD_CODE_FLAGS})
endfunction()
