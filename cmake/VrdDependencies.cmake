# Third-party packages, all from Debian (scripts/install-deps.sh installs them).
# Later subsystems add their packages here, next to the ones they need.

find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED CONFIG COMPONENTS
  log log_setup locale date_time thread filesystem system regex iostreams container)
find_package(PkgConfig REQUIRED)
# Insertion-ordered hash maps (tsl::ordered_map) of the linked rule-file model.
find_package(tsl-ordered-map REQUIRED CONFIG)

if(VRD_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # Test oracles run with Debian's interpreter, which has Debian's modules;
  # the python3 first on PATH may be another installation.
  set(VRD_PYTHON3 /usr/bin/python3)
  # Independent readers that tests compare with (test-only dependencies).
  find_package(uriparser 0.9 REQUIRED CONFIG)
endif()
if(VRD_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
  find_package(uriparser 0.9 REQUIRED CONFIG)
endif()
