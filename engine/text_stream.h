#pragma once
// Reading files as text, with the classic text-mode semantics, fast.
//
// TextStream reads a ByteSource in large blocks and keeps a window of the
// text as text mode would deliver it: carriage returns (13) dropped wherever
// they stand, nothing from the first Ctrl-Z (26) on. Memory is constant per
// file: the block plus what the caller asks to keep.
//
// TextLineReader delivers that text the way fgets(buffer, 600) does: at most
// 599 characters, or up to and including a line feed. Its output is checked
// against a plain model of 600-byte reads under many block sizes.
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quarrix {

inline constexpr std::size_t kMaxLineLength = 599;  // characters per read

// Where the bytes come from; a seam so tests can inject short reads and
// read errors.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Like read(2): bytes read, 0 at the end, -1 on an error.
  virtual ssize_t Read(char* buffer, std::size_t size) = 0;
};

// A regular file opened read-only. Anything else (a folder, FIFO, socket,
// device, or a file we may not read) does not open: opening a FIFO could
// block for ever.
class FileByteSource : public ByteSource {
 public:
  FileByteSource() = default;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;
  ~FileByteSource() override;

  bool Open(const std::string& path);
  void Close();
  ssize_t Read(char* buffer, std::size_t size) override;

 private:
  int fd_ = -1;
};

class TextStream {
 public:
  static constexpr std::size_t kDefaultBlockSize = 128 * 1024;

  explicit TextStream(ByteSource& source, std::size_t blockSize = kDefaultBlockSize);

  // The text read so far and still kept: Data()[0] is at stream offset
  // Begin(), the window ends at offset End().
  const char* Data() const { return buffer_.data() + head_; }
  std::size_t Begin() const { return begin_; }
  std::size_t End() const { return begin_ + (tail_ - head_); }
  // The byte at a stream offset inside the window.
  const char* At(std::size_t offset) const { return buffer_.data() + head_ + (offset - begin_); }

  // Reads the next block into the window, dropping what lies before keepFrom
  // (a stream offset within the window). False at the end of the text (end of
  // file, Ctrl-Z seen, or a read error): nothing was added.
  bool ReadMore(std::size_t keepFrom);
  bool AtEnd() const { return ended_; }

 private:
  ByteSource& source_;
  std::size_t blockSize_;
  std::vector<char> buffer_;
  std::size_t head_ = 0;   // buffer index of stream offset begin_
  std::size_t tail_ = 0;   // buffer index just past the window
  std::size_t begin_ = 0;  // stream offset of buffer_[head_]
  bool ended_ = false;
};

class TextLineReader {
 public:
  explicit TextLineReader(ByteSource& source,
                          std::size_t blockSize = TextStream::kDefaultBlockSize);
  // The next line as fgets(buffer, 600) would give it (line feed kept); false
  // when a read would deliver nothing. The view lasts until the next call.
  bool ReadLine(std::string_view& line);

 private:
  TextStream stream_;
  std::size_t position_ = 0;  // stream offset of the next line
};

// The end (stream offset) of the line that starts at `start`, given the text
// [start, windowEnd) and whether the text ends at windowEnd. Returns 0 when
// the window does not yet reach the line's end and more text may follow.
std::size_t LineEnd(const char* text, std::size_t start, std::size_t windowEnd, bool textEnded);

}  // namespace quarrix
