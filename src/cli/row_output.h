// Rows written to stdout through one large buffer: a whole-file listing
// writes millions of short lines, and one write per row would cost more than
// formatting it.
#pragma once
#include <cstdio>
#include <cstring>
#include <vector>

namespace ryx::cli {

class TRowOutput {
 public:
  TRowOutput() : buffer_(kSize) {}
  TRowOutput(const TRowOutput&) = delete;
  TRowOutput& operator=(const TRowOutput&) = delete;
  ~TRowOutput() { flush(); }

  // The text and a line break.
  void line(const char* text) {
    const size_t n = std::strlen(text);
    if (used_ + n + 1 > buffer_.size()) {
      flush();
      if (n + 1 > buffer_.size()) buffer_.resize(n + 1);
    }
    std::memcpy(buffer_.data() + used_, text, n);
    used_ += n;
    buffer_[used_++] = '\n';
  }

  // Everything so far to stdout, e.g. before a message on stderr.
  void flush() {
    if (used_) std::fwrite(buffer_.data(), 1, used_, stdout);
    used_ = 0;
    std::fflush(stdout);
  }

 private:
  static constexpr size_t kSize = 1 << 16;
  std::vector<char> buffer_;
  size_t used_ = 0;
};

}  // namespace ryx::cli
