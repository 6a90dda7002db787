// A string written through a pointer. Text made of pieces of a few bytes
// (listing fields, output lines) is stored straight into the string's
// bytes rather than appended, which would be a call apiece: the string's
// whole size is in use while it is written, and `finish` cuts it to what
// was written.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace dv {

class StringWriter {
 public:
  // Bytes a writer may store past the room it asked for (whole words).
  static constexpr size_t kSpare = 16;

  // Writing goes on after the first `keep` bytes of `s`; the rest of its
  // text is written over.
  StringWriter(std::string& s, size_t keep) : s_(s), len_(keep) {}

  // Room for n more bytes (and kSpare past them): where they go. The
  // pointer holds until the next call of room(). The string grows to its
  // capacity first (it holds the last text written into it, often as long).
  char* room(size_t n) {
    if (len_ + n + kSpare > s_.size()) grow(len_ + n + kSpare);
    return s_.data() + len_;
  }
  // The text now ends at `end`, a pointer from room().
  void wrote(const char* end) { len_ = static_cast<size_t>(end - s_.data()); }

  size_t size() const { return len_; }
  char back() const { return s_[len_ - 1]; }
  // Drops the text from `n` on.
  void cut(size_t n) { len_ = n; }
  std::string_view view() const { return {s_.data(), len_}; }
  // The string holds just the text written.
  void finish() { s_.resize(len_); }

 private:
  static constexpr size_t kMinSize = 256;

  void grow(size_t need) { s_.resize(std::max({need, s_.capacity(), 2 * s_.size(), kMinSize})); }

  std::string& s_;
  size_t len_;
};

}  // namespace dv
