// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/mount_table.h"

#include <sys/sysmacros.h>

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
    // Skips the mount point, options and a varying number of tags. A line that ends without a dash
    // leaves its last word in field and stores nothing.
    while (fields >> field && field != "-") {
    }
    // For "8:2" and "- ext4" this stores "ext4" under makedev(8, 2); a later line of the same
    // device replaces it.
    if (field == "-" && fields >> field) types[makedev(major, minor)] = field;
  }
}

}  // namespace

std::optional<std::string> FileSystemTypeOf(dev_t device) {
  static std::mutex mutex;
  static std::map<dev_t, std::string> types;
  // Held while the table is read and until the result is copied, as the map is shared.
  std::lock_guard lock(mutex);
  auto found = types.find(device);
  if (found == types.end()) {
    ReadMountTable(types);
    found = types.find(device);
    if (found == types.end()) return std::nullopt;
  }
  return found->second;
}

}  // namespace quarrix
