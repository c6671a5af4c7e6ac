// Every fsync and fdatasync of the process, SQLite's included, counted on its way through: a
// benchmark includes this once.
#pragma once
#include <dlfcn.h>

static long gSyncs = 0;
extern "C" int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  ++gSyncs;
  return real(fd);
}
extern "C" int fdatasync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  ++gSyncs;
  return real(fd);
}
