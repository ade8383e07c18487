// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading files as text, with the classic text-mode semantics, fast.
//
// TextStream reads a ByteSource in large blocks and keeps a window of the
// text as text mode would deliver it: carriage returns (13) dropped wherever
// they stand, nothing from the first Ctrl-Z (26) on. A read error ends the
// text too, but is kept (ReadError), so that the caller can tell a failed
// file from one read to its end. Memory is constant per file: two blocks and
// a small reserve for what the caller asks to keep, or twice what it keeps
// when that is more.
//
// Threads: none of these classes is shared; each reader belongs to the thread
// that made it.
#include <sys/stat.h>
#include <sys/types.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/file_identity.h"
#include "engine/walk/file_open.h"

namespace quarrix {

// Where the bytes come from; a seam so tests can inject short reads and
// read errors.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Like read(2): bytes read, 0 at the end, -1 on an error with errno set.
  virtual ssize_t Read(char* buffer, std::size_t size) = 0;
};

// A regular file opened read-only. Anything else (a folder, FIFO, socket,
// device, or a file we may not read) does not open. Callers open only what
// they know to be a regular file; the open itself (OpenRegularFile,
// file_open.h) guards against a swap since: nothing but the regular file it
// checked is ever opened for reading.
class FileByteSource : public ByteSource {
 public:
  FileByteSource() = default;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;
  ~FileByteSource() override;

  // name: relative to the open folder `folder` (or to the working folder,
  // for AT_FDCWD); a link is followed unless `links` says otherwise.
  bool Open(int folder, const std::string& name, LinkRule links = LinkRule::Follow);
  bool Open(const std::string& path);
  // Why the last Open failed: an errno value, or 0 when the path opened but
  // is not a regular file.
  int OpenError() const { return openError_; }
  // Of the file open, as the open found it.
  FileIdentity Identity() const { return identity_; }
  std::uint64_t Size() const { return size_; }
  time_t ModifiedSeconds() const { return status_.st_mtime; }
  // The descriptor open for reading, or -1.
  int Fd() const { return fd_; }
  // The whole status, as the open found it.
  const struct stat& Status() const { return status_; }
  void Close();
  // Retries a read that a signal interrupted.
  ssize_t Read(char* buffer, std::size_t size) override;

 private:
  int fd_ = -1;
  int openError_ = 0;
  FileIdentity identity_;
  std::uint64_t size_ = 0;  // as fstat saw it at the open
  struct stat status_ {};
  std::uint64_t delivered_ = 0;  // bytes read so far
  bool atEnd_ = false;
};

class TextStream {
 public:
  static constexpr std::size_t kDefaultBlockSize = 128 * 1024;
  // Room beyond two blocks for the text a caller keeps across a read (a few
  // lines; the window grows for a caller that keeps more). Kept small, so
  // that tests with tiny blocks move the window often.
  static constexpr std::size_t kKeepReserve = 4 * 1024;
  // Where each block is read to starts on a cache line: the kernel copies
  // into a misaligned buffer at well over half again the cost, which on a
  // warm search of many files is most of its system time.
  static constexpr std::size_t kReadAlignment = 64;

  explicit TextStream(ByteSource& source, std::size_t blockSize = kDefaultBlockSize);
  // Reads into `storage`, which the caller reuses from file to file, so that
  // a search over many small files does not allocate a block per file.
  TextStream(ByteSource& source, std::size_t blockSize, std::vector<char>& storage);
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // The text read so far and still kept, as stream offsets [Begin(), End()).
  std::size_t Begin() const { return begin_; }
  std::size_t End() const { return begin_ + (tail_ - head_); }
  // The byte at a stream offset in [Begin(), End()]; valid until the next
  // ReadMore.
  const char* At(std::size_t offset) const {
    assert(offset >= begin_ && offset <= End());
    return buffer_.data() + head_ + (offset - begin_);
  }

  // Whether the next ReadMore fits behind the window without moving it, so
  // that nothing the caller still holds is dropped.
  bool HasRoomForBlock() const { return tail_ + blockSize_ <= buffer_.size(); }

  // Reads the next block behind the window, dropping what lies before
  // keepFrom (clamped to the window). Returns false at the end of the text
  // (end of file, Ctrl-Z seen, or a read error): then nothing was added.
  bool ReadMore(std::size_t keepFrom);
  bool AtEnd() const { return ended_; }
  // The errno value of the read that failed and ended the text, or 0 when
  // nothing failed.
  int ReadError() const { return readError_; }

 private:
  void MakeRoomForBlock();
  // The buffer index at which `kept` bytes go so that the byte after them
  // starts a cache line.
  std::size_t AlignedStart(std::size_t kept) const;

  ByteSource& source_;
  std::size_t blockSize_;
  std::vector<char> ownStorage_;
  std::vector<char>& buffer_;
  std::size_t head_ = 0;   // buffer index of stream offset begin_
  std::size_t tail_ = 0;   // buffer index just past the window
  std::size_t begin_ = 0;  // stream offset of buffer_[head_]
  bool ended_ = false;
  int readError_ = 0;
};

}  // namespace quarrix
