// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/pseudo_file_system.h"

#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace quarrix {
namespace {

// statfs f_type values (some are missing from <linux/magic.h>).
constexpr std::array<std::uint32_t, 21> kPseudoTypes = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x1cd1,      // devpts
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x6165676c,  // pstore
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x958458f6,  // hugetlbfs
    0xde5e81e4,  // efivarfs
    0x42494e4d,  // binfmt_misc
    0x0187,      // autofs
    0xf97cff8c,  // selinuxfs
    0x43415d53,  // smackfs
    0x6e736673,  // nsfs
    0x67596969,  // rpc_pipefs
};
constexpr std::uint32_t kTmpfsType = 0x01021994;

// devtmpfs tells the type of tmpfs, which holds real files (/dev/shm, /tmp),
// so only the mount table tells them apart; crossings onto tmpfs are few.
bool IsDeviceTmpfs(dev_t device) {
  std::ifstream mounts("/proc/self/mountinfo");
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::string line;
  while (std::getline(mounts, line)) {
    // "id parent major:minor root mount-point options [tags...] - type source ..."
    std::istringstream fields(line);
    std::string id, parent, numbers;
    fields >> id >> parent >> numbers;
    if (numbers != wanted) continue;
    const std::size_t separator = line.find(" - ");
    if (separator == std::string::npos) continue;
    std::istringstream rest(line.substr(separator + 3));
    std::string type;
    rest >> type;
    if (type == "devtmpfs") return true;
  }
  return false;
}

}  // namespace

bool IsPseudoFileSystem(int folder, dev_t device) {
  struct statfs status {};
  if (fstatfs(folder, &status) != 0) return false;
  // Every type is 32 bits wide, whatever the width of f_type here.
  const auto type = static_cast<std::uint32_t>(status.f_type);
  if (type == kTmpfsType) return IsDeviceTmpfs(device);
  return std::find(kPseudoTypes.begin(), kPseudoTypes.end(), type) != kPseudoTypes.end();
}

}  // namespace quarrix
