// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program file says about its version. The numbers come from the
// build (the project's version); the product-version text stays as released.

#define QUARRIX_PRODUCT_VERSION_TEXT "1.0.0.0"

inline constexpr char FileVersion[] = QUARRIX_VERSION;
inline constexpr char ProductVersion[] = QUARRIX_VERSION;
inline constexpr char ProductVersionText[] = QUARRIX_PRODUCT_VERSION_TEXT;
