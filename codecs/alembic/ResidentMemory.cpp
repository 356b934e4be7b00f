//===- codecs/alembic/ResidentMemory.cpp - The process's resident size ----===//
#include "codecs/alembic/ResidentMemory.h"

#include <fstream>
#include <unistd.h>

namespace alembic {

// Takes the second field of /proc/self/statm, the resident page count, and scales it by the page
// size: 25600 pages of 4096 bytes give 100.0.
double residentMebibytes() {
  std::ifstream statm("/proc/self/statm");
  unsigned long long sizePages = 0;
  unsigned long long residentPages = 0;
  if (!(statm >> sizePages >> residentPages))
    return 0.0;
  const long pageBytes = sysconf(_SC_PAGESIZE);
  if (pageBytes <= 0)
    return 0.0;
  return static_cast<double>(residentPages) * static_cast<double>(pageBytes) / 1024.0 / 1024.0;
}

} // namespace alembic
