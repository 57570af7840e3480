// Rate-limited, control-free error lines for the operator.
#include "server/operator_log.h"

namespace vorunda::server {
namespace {

// Writes the byte as two lowercase hexadecimal digits, high nibble first: 0x1B becomes \x1b.
void appendEscape(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// Length of the valid UTF-8 sequence at text[i] (1 to 4), or 0 when it is not one.
size_t sequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t n;
  uint32_t cp;
  // ASCII is one byte; leads 0xC0, 0xC1, 0xF5 and above, and a stray continuation byte, fall
  // through to the return of 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) n = 2, cp = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3, cp = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4, cp = lead & 0x07;
  else return 0;
  // A sequence cut off by the end of the text is invalid: E2 82 as the last two bytes gives n = 3
  // with only 2 left.
  if (n > text.size() - i) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by length, the smallest code point that needs that many bytes, so overlong forms are
  // refused: E0 80 80 decodes to 0, below 0x800. Surrogates and values past U+10FFFF are refused
  // too.
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t n = sequenceLength(text, i);
    // C1 controls are U+0080..U+009F: 0xC2 followed by 0x80..0x9F.
    const bool control = n == 1 ? (lead < 0x20 || lead == 0x7F)
                                : n == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    // An invalid byte is escaped alone and decoding restarts at the very next byte.
    if (n == 0) {
      appendEscape(out, lead);
      ++i;
    } else if (control) {
      for (size_t k = 0; k < n; ++k) appendEscape(out, static_cast<unsigned char>(text[i + k]));
      i += n;
    } else if (lead == '\\') {
      out += "\\\\";
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

OperatorLog::OperatorLog(std::chrono::milliseconds interval, Sink sink, std::function<Clock::time_point()> now)
    : interval_(interval), sink_(std::move(sink)), now_(std::move(now)) {
  if (!sink_) sink_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  if (!now_) now_ = [] { return Clock::now(); };
}

// The map is updated under the lock, but the sink is called only after the lock is released, so a
// slow sink does not hold up other reporters.
bool OperatorLog::report(const std::string& cause, const std::string& message) {
  std::string line;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::time_point now = now_();
    auto [it, fresh] = causes_.try_emplace(cause);
    Cause& c = it->second;
    if (!fresh && now - c.lastWritten < interval_) {
      ++c.leftOut;
      return false;
    }
    line = "vorunda-server: " + printable(cause) + ": " + printable(message);
    if (c.leftOut > 0) line += " (" + std::to_string(c.leftOut) + " more since the last line of this kind)";
    c.lastWritten = now;
    c.leftOut = 0;
  }
  sink_(line);
  return true;
}

OperatorLog& operatorLog() {
  static OperatorLog log;
  return log;
}

}  // namespace vorunda::server
