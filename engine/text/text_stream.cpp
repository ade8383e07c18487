// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/text_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/text/byte_vector.h"
#include "engine/walk/file_open.h"

namespace quarrix {
namespace {

constexpr char kCarriageReturn = 13;
constexpr char kCtrlZ = 26;

// The first carriage return or Ctrl-Z in [p, end), or end. Most files have
// neither, so this is the whole cost of text mode for them.
const char* FindTextModeByte(const char* p, const char* end) {
#if QUARRIX_VECTOR_SCAN
  using namespace byte_vector;
  const Bytes carriageReturn = Splat(kCarriageReturn);
  const Bytes ctrlZ = Splat(kCtrlZ);
  const auto hits = [&](const char* at) {
    const Bytes bytes = Load(at);
    return Equal(bytes, carriageReturn) | Equal(bytes, ctrlZ);
  };
  constexpr auto kStep = static_cast<std::ptrdiff_t>(kWidth);
  // Four vectors per test, as a hit is rare.
  for (; end - p >= 4 * kStep; p += 4 * kStep) {
    if (AnySet(hits(p) | hits(p + kStep) | hits(p + 2 * kStep) | hits(p + 3 * kStep))) break;
  }
  for (; end - p >= kStep; p += kStep) {
    if (const std::uint64_t mask = Positions(hits(p))) return p + FirstPosition(mask);
  }
#endif
  for (; p < end; ++p) {
    if (*p == kCarriageReturn || *p == kCtrlZ) return p;
  }
  return end;
}

struct CleanedText {
  std::size_t size;
  bool sawCtrlZ;
};

// Drops every carriage return in place and cuts at the first Ctrl-Z.
CleanedText ApplyTextMode(char* text, std::size_t size) {
  const char* const end = text + size;
  const char* read = FindTextModeByte(text, end);
  char* write = text + (read - text);
  while (read != end) {
    if (*read == kCtrlZ) return {static_cast<std::size_t>(write - text), true};
    ++read;  // a carriage return
    const char* next = FindTextModeByte(read, end);
    std::memmove(write, read, next - read);
    write += next - read;
    read = next;
  }
  return {static_cast<std::size_t>(write - text), false};
}

}  // namespace

FileByteSource::~FileByteSource() { Close(); }

bool FileByteSource::Open(const std::string& path) { return Open(AT_FDCWD, path); }

bool FileByteSource::Open(int folder, const std::string& name, LinkRule links) {
  Close();
  OpenedFile opened = OpenRegularFile(folder, name.c_str(), links);
  openError_ = opened.Error;
  if (!opened.Fd.IsOpen()) return false;
  fd_ = opened.Fd.Release();
  status_ = opened.Status;
  identity_ = {status_.st_dev, status_.st_ino};
  size_ = static_cast<std::uint64_t>(status_.st_size);
  delivered_ = 0;
  atEnd_ = false;
  return true;
}

void FileByteSource::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

ssize_t FileByteSource::Read(char* buffer, std::size_t size) {
  if (fd_ < 0) return -1;
  if (atEnd_) return 0;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    if (got >= 0) {
      delivered_ += static_cast<std::uint64_t>(got);
      // A short read that reaches the size fstat gave is the end: the read
      // that would return 0 is one system call per file saved, which is a
      // good part of searching many small files.
      atEnd_ = static_cast<std::size_t>(got) < size && size_ > 0 && delivered_ >= size_;
    }
    return got;
  }
}

TextStream::TextStream(ByteSource& source, std::size_t blockSize)
    : TextStream(source, blockSize, ownStorage_) {}

TextStream::TextStream(ByteSource& source, std::size_t blockSize, std::vector<char>& storage)
    : source_(source), blockSize_(std::max<std::size_t>(blockSize, 1)), buffer_(storage) {
  // Two blocks: a file that fits one block is searched without ever moving
  // or dropping anything, and learns its end from the second read.
  const std::size_t wanted = 2 * blockSize_ + kKeepReserve + kReadAlignment;
  if (buffer_.size() < wanted) buffer_.resize(wanted);
  head_ = tail_ = AlignedStart(0);
}

std::size_t TextStream::AlignedStart(std::size_t kept) const {
  const auto end = reinterpret_cast<std::uintptr_t>(buffer_.data()) + kept;
  return (kReadAlignment - end % kReadAlignment) % kReadAlignment;
}

void TextStream::MakeRoomForBlock() {
  const std::size_t kept = tail_ - head_;
  // Callers mostly keep less than the reserve. One that keeps more (many
  // lines of context) gets room for as much again, so that each move of
  // what it keeps comes after reading at least that much.
  const std::size_t extra = kept > kKeepReserve ? kept : 0;
  const std::size_t needed = kept + extra + blockSize_ + kKeepReserve + kReadAlignment;
  if (buffer_.size() < needed) buffer_.resize(needed);
  const std::size_t start = AlignedStart(kept);
  if (head_ != start) {
    std::memmove(buffer_.data() + start, buffer_.data() + head_, kept);
    head_ = start;
    tail_ = start + kept;
  }
}

bool TextStream::ReadMore(std::size_t keepFrom) {
  keepFrom = std::clamp(keepFrom, begin_, End());
  head_ += keepFrom - begin_;
  begin_ = keepFrom;
  while (!ended_) {
    if (!HasRoomForBlock()) MakeRoomForBlock();
    const ssize_t got = source_.Read(buffer_.data() + tail_, blockSize_);
    if (got <= 0) {
      // A source that failed without saying why still failed.
      if (got < 0) readError_ = errno != 0 ? errno : EIO;
      ended_ = true;
      break;
    }
    const CleanedText cleaned =
        ApplyTextMode(buffer_.data() + tail_, static_cast<std::size_t>(got));
    tail_ += cleaned.size;
    if (cleaned.sawCtrlZ) ended_ = true;
    if (cleaned.size > 0) return true;
  }
  return false;
}

}  // namespace quarrix
