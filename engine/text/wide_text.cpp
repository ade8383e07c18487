// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/wide_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quarrix {
namespace {

// Recognises a byte-order mark at the start of a source and hands out the UTF-16 or UTF-32 behind
// it as UTF-8. The first Read goes through ReadFirst, which settles form_ and sets decided_;
// unmarked text then comes straight from the source. Marked text moves from the source into raw_,
// through Decode into pending_, and out by Deliver. What DecodeUnits cannot finish stays in raw_
// until more bytes arrive, and pending text goes out before a deferred error.
struct Mark {
  std::string_view bytes;
  WideForm form;
};

// UTF-32LE's mark begins with UTF-16LE's, so it is tried first: a UTF-16LE
// file that starts with U+0000 is read as UTF-32LE, as other readers do.
constexpr std::array<Mark, 4> kMarks = {{
    {std::string_view("\xFF\xFE\0\0", 4), WideForm::Utf32Le},
    {std::string_view("\0\0\xFE\xFF", 4), WideForm::Utf32Be},
    {std::string_view("\xFF\xFE", 2), WideForm::Utf16Le},
    {std::string_view("\xFE\xFF", 2), WideForm::Utf16Be},
}};

constexpr std::size_t kLongestMark = 4;
// What one read of the source takes while decoding: as much again or half
// as much again comes out, so the pending text stays small.
constexpr std::size_t kRawChunk = 32 * 1024;
constexpr char32_t kReplacement = 0xFFFD;

// Doubles as the size of one code unit in DecodeUnits, since each mark is a single U+FEFF in its
// own encoding.
std::size_t MarkSize(WideForm form) {
  return form == WideForm::Utf32Le || form == WideForm::Utf32Be ? 4 : 2;
}

// Expects no surrogate and nothing past 0x10FFFF, which DecodeUnits sees to. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::uint32_t UnitAt(const char* p, std::size_t size, bool bigEndian) {
  std::uint32_t unit = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // The most significant byte comes first in either order: little-endian 41 00 reads p[1], then
    // p[0], and gives 0x0041.
    const auto byte = static_cast<unsigned char>(p[bigEndian ? i : size - 1 - i]);
    unit = unit << 8 | byte;
  }
  return unit;
}

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Decodes the whole units of raw, appending to out; returns how many bytes
// it used. A high surrogate at the end waits for the next bytes unless the
// text ends there.
std::size_t DecodeUnits(std::string_view raw, WideForm form, bool atEnd, std::string& out) {
  const bool bigEndian = form == WideForm::Utf16Be || form == WideForm::Utf32Be;
  const std::size_t unitSize = MarkSize(form);
  std::size_t at = 0;
  while (raw.size() - at >= unitSize) {
    const std::uint32_t unit = UnitAt(raw.data() + at, unitSize, bigEndian);
    if (unitSize == 4) {
      const bool character = unit <= 0x10FFFF && !IsHighSurrogate(unit) && !IsLowSurrogate(unit);
      AppendUtf8(out, character ? unit : kReplacement);
      at += 4;
      continue;
    }
    if (!IsHighSurrogate(unit)) {
      AppendUtf8(out, IsLowSurrogate(unit) ? kReplacement : unit);
      at += 2;
      continue;
    }
    if (raw.size() - at < 4) {
      // The two or three bytes left stay with the caller, and the pair is tried again once more
      // text follows.
      if (!atEnd) return at;
      AppendUtf8(out, kReplacement);
      at += 2;
      continue;
    }
    const std::uint32_t low = UnitAt(raw.data() + at + 2, 2, bigEndian);
    if (!IsLowSurrogate(low)) {
      AppendUtf8(out, kReplacement);  // the next unit is read on its own
      at += 2;
      continue;
    }
    // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    at += 4;
  }
  // Bytes too few for a unit become one U+FFFD together. UTF-16 ending in a high surrogate and one
  // odd byte yields two, one from the loop and one here.
  if (atEnd && at < raw.size()) {
    AppendUtf8(out, kReplacement);
    at = raw.size();
  }
  return at;
}

}  // namespace

WideForm WideFormOf(std::string_view head) {
  for (const Mark& mark : kMarks) {
    if (head.substr(0, mark.bytes.size()) == mark.bytes) return mark.form;
  }
  return WideForm::None;
}

bool MayStartMark(std::string_view head) {
  if (head.size() >= kLongestMark) return false;
  return std::any_of(kMarks.begin(), kMarks.end(), [&](const Mark& mark) {
    // FF FE alone is a whole UTF-16LE mark but also begins the UTF-32LE one, so it gives true; FF
    // FE 41 gives false.
    return head.size() < mark.bytes.size() && mark.bytes.substr(0, head.size()) == head;
  });
}

ssize_t WideTextSource::Read(char* buffer, std::size_t size) {
  if (!decided_) return ReadFirst(buffer, size);
  if (pendingAt_ < pending_.size()) return Deliver(buffer, size);
  if (deferredError_ != 0) {
    errno = deferredError_;
    return -1;
  }
  if (form_ == WideForm::None) return source_.Read(buffer, size);
  while (!sourceEnded_) {
    const std::size_t kept = raw_.size();
    raw_.resize(kept + kRawChunk);
    const ssize_t got = source_.Read(raw_.data() + kept, kRawChunk);
    // Saved at once, since the resize below may change errno.
    const int error = errno;
    raw_.resize(kept + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0) {
      errno = error;
      return -1;
    }
    if (got == 0) sourceEnded_ = true;
    Decode(sourceEnded_);
    // A read may bring too little for one character; returning 0 then would tell the caller that
    // the text has ended, so the loop reads on.
    if (pendingAt_ < pending_.size()) return Deliver(buffer, size);
  }
  return 0;
}

ssize_t WideTextSource::ReadFirst(char* buffer, std::size_t size) {
  // The first read goes to the caller's buffer: for a file without a mark
  // it is all there is to do.
  const ssize_t got = source_.Read(buffer, size);
  if (got <= 0) {
    // After an error decided_ stays false, so the next call looks for the mark again.
    decided_ = got == 0;
    return got;
  }
  const std::string_view first(buffer, static_cast<std::size_t>(got));
  if (first.size() >= kLongestMark) {
    decided_ = true;
    form_ = WideFormOf(first);
    if (form_ == WideForm::None) return got;
    // Copied out of the caller's buffer before Read below writes over it.
    raw_.assign(first.substr(MarkSize(form_)));
    Decode(false);
    return Read(buffer, size);
  }
  std::string head(first);
  while (MayStartMark(head)) {
    char more[kLongestMark];
    const ssize_t next = source_.Read(more, kLongestMark - head.size());
    if (next < 0) {
      deferredError_ = errno != 0 ? errno : EIO;
      break;
    }
    if (next == 0) {
      sourceEnded_ = true;
      break;
    }
    head.append(more, static_cast<std::size_t>(next));
  }
  decided_ = true;
  form_ = WideFormOf(head);
  if (form_ == WideForm::None) {
    if (head.size() == static_cast<std::size_t>(got)) return got;
    // The bytes added may not fit the caller's buffer, so the head goes out through pending_, in
    // parts if need be.
    pending_ = std::move(head);
    pendingAt_ = 0;
    return Deliver(buffer, size);
  }
  raw_ = head.substr(MarkSize(form_));
  // If the source has ended, leftovers must be flushed here, because Read's loop no longer runs.
  Decode(sourceEnded_);
  return Read(buffer, size);
}

ssize_t WideTextSource::Deliver(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, pending_.size() - pendingAt_);
  std::memcpy(buffer, pending_.data() + pendingAt_, count);
  pendingAt_ += count;
  return static_cast<ssize_t>(count);
}

void WideTextSource::Decode(bool atEnd) {
  pending_.erase(0, pendingAt_);
  pendingAt_ = 0;
  raw_.erase(0, DecodeUnits(raw_, form_, atEnd, pending_));
}

}  // namespace quarrix
