// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/line_style.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace quarrix {
namespace {

// Tab stays plain text, but a newline or carriage return counts as a control and is escaped.
bool IsC0OrDelete(unsigned char byte) { return (byte < 0x20 && byte != '\t') || byte == 0x7F; }

bool IsC1(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F; }

void AppendHexEscape(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Exactly four characters without a closing NUL, hence the append by size: 0x1B gives \x1b.
  const char escape[] = {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
  out.append(escape, sizeof escape);
}

}  // namespace

std::string_view ColorSequence(LineKind kind) {
  switch (kind) {
    case LineKind::DirectoryHeader: return "\033[31m";
    case LineKind::FileLine: return "\033[1m";
    case LineKind::FrameBegin:
    case LineKind::FrameEnd: return "\033[2;34m";
    case LineKind::MatchLine: return "\033[34m";
    case LineKind::ContextLine:
    case LineKind::Summary: break;
  }
  return {};
}

void AppendEscaped(std::string& out, std::string_view text, ControlSet controls) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // Start of the plain run not yet copied; runs are appended whole when an escape interrupts them
  // or the text ends.
  std::size_t plainFrom = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t escapeLength = 0;
    if (IsC0OrDelete(bytes[i])) {
      escapeLength = 1;
    } else if (controls == ControlSet::EightBit && IsC1(bytes[i])) {
      escapeLength = 1;
    } else if (controls == ControlSet::Utf8 && bytes[i] == 0xC2 && i + 1 < text.size() &&
               IsC1(bytes[i + 1])) {
      // In UTF-8 a C1 control is the pair C2 80 to C2 9F, and both bytes are escaped. A byte of
      // that range after another lead, as in C3 89, is part of a letter and must stay.
      escapeLength = 2;
    }
    if (escapeLength == 0) continue;
    out.append(text.data() + plainFrom, i - plainFrom);
    for (std::size_t k = 0; k < escapeLength; ++k) AppendHexEscape(out, bytes[i + k]);
    // The loop's own ++i steps over the last escaped byte, so only the extra one is added here.
    i += escapeLength - 1;
    plainFrom = i + 1;
  }
  out.append(text.data() + plainFrom, text.size() - plainFrom);
}

ControlSet ControlSetOfEnvironment() {
  // A separate locale object is queried, which leaves the process's current locale unchanged. If
  // none can be made, EightBit applies and each byte from 0x80 to 0x9F is escaped.
  locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (environment == static_cast<locale_t>(0)) return ControlSet::EightBit;
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, environment), "UTF-8") == 0;
  freelocale(environment);
  return utf8 ? ControlSet::Utf8 : ControlSet::EightBit;
}

}  // namespace quarrix
