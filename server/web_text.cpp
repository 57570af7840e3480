// Text conversions at the update server's edges.
#include "server/web_text.h"

namespace vorunda::server {
namespace {

// Returns -1 for anything that is not a hexadecimal digit. percentDecode then keeps the '%'
// literally.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Requires two characters after the '%'. Because i is less than the size, the subtraction
    // cannot wrap. A trailing "%4" is kept as is.
    if (text[i] == '%' && text.size() - i > 2) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // For example, "%4a" gives 4 * 16 + 10 = 74, the byte 'J'. The index then skips both
        // digits.
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string htmlEscape(std::string_view text) {
  std::string out;
  // The extra 16 bytes leave room for a few entities before the string must grow.
  out.reserve(text.size() + 16);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace vorunda::server
