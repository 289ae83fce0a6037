// A router reply: fields ("key=value") joined by "&", the last followed by a line end.
#pragma once

#include <string>
#include <string_view>

namespace vexakey::router_emulator {

class ReplyBuilder {
 public:
  explicit ReplyBuilder(std::string_view line_end) : line_end_(line_end) {}

  ReplyBuilder& Field(std::string_view key, std::string_view value) {
    if (!text_.empty()) text_ += '&';
    text_.append(key).append("=").append(value);
    return *this;
  }

  std::string Finish() const { return text_ + std::string(line_end_); }

 private:
  std::string line_end_;
  std::string text_;
};

// The value of "status=" in a reply, up to "&" or the line end, for the log.
std::string StatusOfReply(std::string_view reply);

// The reply without its final line end ("\n" or "\r\n").
std::string WithoutLineEnd(std::string reply);

}  // namespace vexakey::router_emulator