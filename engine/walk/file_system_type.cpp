// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/file_system_type.h"

#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace quarrix {
namespace {

// Each line: "ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [TAGS...] - TYPE SOURCE ...".
void ReadMountTable(std::map<dev_t, std::string>& types) {
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string id, parent, numbers, field;
    if (!(fields >> id >> parent >> numbers)) continue;
    unsigned major = 0, minor = 0;
    if (std::sscanf(numbers.c_str(), "%u:%u", &major, &minor) != 2) continue;
    while (fields >> field && field != "-") {
    }
    if (field == "-" && fields >> field) types[makedev(major, minor)] = field;
  }
}

}  // namespace

std::optional<std::uint32_t> FileSystemMagicOf(int fd) {
  struct statfs status {};
  if (::fstatfs(fd, &status) != 0) return std::nullopt;
  // Every magic number is 32 bits wide, whatever the width of f_type here.
  return static_cast<std::uint32_t>(status.f_type);
}

std::optional<std::string> MountedFileSystemTypeOf(dev_t device) {
  struct KnownTypes {
    std::mutex mutex;
    std::map<dev_t, std::string> types;
  };
  // Never destroyed: a helper may still ask while the process ends.
  static KnownTypes* const known = new KnownTypes;
  std::lock_guard lock(known->mutex);
  auto found = known->types.find(device);
  if (found == known->types.end()) {
    ReadMountTable(known->types);
    found = known->types.find(device);
    if (found == known->types.end()) return std::nullopt;
  }
  return found->second;
}

bool IsDeviceTmpfs(dev_t device) { return MountedFileSystemTypeOf(device) == "devtmpfs"; }

}  // namespace quarrix
