// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/version_record.h"

// The record travels inside the program file, in a section of its own, so it
// can be read without running the program: readelf -p .quarrix_version quarrix
[[gnu::used, gnu::section(".quarrix_version")]] static const char VersionRecord[] =
    "FileVersion=" QUARRIX_VERSION
    "\0"
    "ProductVersion=" QUARRIX_VERSION
    "\0"
    "ProductVersionText=" QUARRIX_PRODUCT_VERSION_TEXT;
