#pragma once
// Name matching of the enumeration.
#include <string_view>

namespace quarrix {

// "*" matches any run (also an empty one), "?" any one byte, ASCII letters
// match without regard to case, every other byte matches itself. "*.*"
// matches every name, also one without a dot; an empty mask matches nothing.
// Runs in time linear in name.size() * mask.size() at worst, never
// exponential, whatever the mask.
bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace quarrix
