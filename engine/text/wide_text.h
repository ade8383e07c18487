// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files that Windows programs write as UTF-16 or UTF-32, known by their
// byte-order mark, read as UTF-8, so that their lines are cut, searched and
// shown like those of any other file. Every other file reads as it is.
//
// The mark itself is dropped. A unit that is no character (a lone
// surrogate, a value past U+10FFFF, the odd bytes left at the end) becomes
// U+FFFD, the replacement character, and the text goes on after it.
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "engine/text/text_stream.h"

namespace quarrix {

enum class WideForm { None, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

// The form that a file's first bytes announce; None also while they are
// too few to tell (see MayStartMark).
WideForm WideFormOf(std::string_view head);
// Whether more bytes could still make head a mark.
bool MayStartMark(std::string_view head);

// Reads another source and hands out what it holds, UTF-16 and UTF-32
// decoded to UTF-8. A file without a mark costs nothing beyond one look at
// its first bytes: its reads go straight to the source, into the caller's
// buffer. Errors pass through as the source reports them.
class WideTextSource : public ByteSource {
 public:
  explicit WideTextSource(ByteSource& source) : source_(source) {}

  ssize_t Read(char* buffer, std::size_t size) override;

 private:
  ssize_t ReadFirst(char* buffer, std::size_t size);
  ssize_t Deliver(char* buffer, std::size_t size);
  // Decodes the whole units of raw_ into pending_; at the end, the rest too.
  void Decode(bool atEnd);

  ByteSource& source_;
  bool decided_ = false;
  WideForm form_ = WideForm::None;
  std::string raw_;      // read, not yet decoded (part of a unit or pair)
  std::string pending_;  // decoded or looked at, not yet handed out
  std::size_t pendingAt_ = 0;
  bool sourceEnded_ = false;
  int deferredError_ = 0;  // a read failed while the mark was looked for
};

}  // namespace quarrix
