// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/pseudo_file_system.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "engine/walk/file_system_type.h"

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

}  // namespace

bool IsPseudoFileSystem(int folder, dev_t device) {
  const std::optional<std::uint32_t> type = FileSystemMagicOf(folder);
  if (!type) return false;
  if (*type == kTmpfsMagic) return IsDeviceTmpfs(device);
  return std::find(kPseudoTypes.begin(), kPseudoTypes.end(), *type) != kPseudoTypes.end();
}

}  // namespace quarrix
