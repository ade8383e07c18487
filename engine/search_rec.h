#pragma once
// The directory-entry record that the enumeration fills.
#include <cstdint>
#include <string>

namespace quarrix {

// A modification time as local-time fields, at the two-second resolution of
// the classic packed form (Second is always even). Kept as fields rather than
// packed so that years before 1980 still convert.
struct FileTimeFields {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

struct EnumerationState;  // open directory stream; only enumeration.cpp looks inside

struct TSearchRec {
  std::string Name;        // bytes as the file system has them, no folder
  std::int64_t Size = 0;   // full 64-bit size in bytes
  int Attr = 0;            // attribute bits (attributes.h)
  FileTimeFields Time;     // last write, local time

  // The enumeration's own state: touched only by EnumFirst/EnumNext/EnumClose.
  EnumerationState* Enumeration = nullptr;

  TSearchRec() = default;
  TSearchRec(const TSearchRec&) = delete;
  TSearchRec& operator=(const TSearchRec&) = delete;
  ~TSearchRec();  // closes an enumeration still open
};

}  // namespace quarrix
