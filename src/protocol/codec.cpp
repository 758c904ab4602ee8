/*
 * Converts byte strings between the forms used in transport: MD5 hex, base64, zlib streams and
 * URL-encoded forms. The functions are independent and keep no state between calls. The decoders
 * report malformed input by returning false and leave their output empty; md5_hex and zlib_deflate
 * return an empty string when the library call fails.
 */
#include "protocol/codec.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

namespace vexo {

// The high half of a byte comes first, so 0xAF gives "af". A digest is 16 bytes and so 32
// characters, even for empty input; an empty result therefore means failure.
std::string md5_hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Negative marks, so that a table value of 0 or more is a digit.
constexpr signed char kInvalid = -1, kSkip = -2, kPad = -3;

// Both alphabets share one table: '+' and '-' give 62, '/' and '_' give 63. Text in either form
// decodes without a flag.
constexpr std::array<signed char, 256> make_decode_table() {
  std::array<signed char, 256> t{};
  for (auto& v : t) v = kInvalid;
  for (int i = 0; i < 64; ++i) {
    t[static_cast<unsigned char>(kStandard[i])] = static_cast<signed char>(i);
    t[static_cast<unsigned char>(kUrlSafe[i])] = static_cast<signed char>(i);
  }
  t[' '] = t['\t'] = t['\r'] = t['\n'] = kSkip;
  t['='] = kPad;
  return t;
}

constexpr auto kDecode = make_decode_table();

}  // namespace

std::string base64_encode(std::string_view data, bool url_safe, bool pad) {
  const char* alphabet = url_safe ? kUrlSafe : kStandard;
  std::string out;
  // Rounds up to whole quartets: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(data[i]) << 16 |
                       static_cast<unsigned char>(data[i + 1]) << 8 |
                       static_cast<unsigned char>(data[i + 2]);
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  const std::size_t rest = data.size() - i;
  if (rest > 0) {
    // One leftover byte makes two digits and two make three, with zero bits filling the last
    // digit. "A" (0x41) gives "QQ", or "QQ==" with padding.
    unsigned v = static_cast<unsigned char>(data[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(data[i + 1]) << 8;
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    if (rest == 2) out += alphabet[(v >> 6) & 63];
    if (pad) out.append(rest == 1 ? "==" : "=");
  }
  return out;
}

bool base64_decode(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3 + 3);
  unsigned acc = 0;
  int held = 0;  // sextets in acc
  std::size_t digits = 0, pads = 0;
  for (const char c : text) {
    const signed char v = kDecode[static_cast<unsigned char>(c)];
    if (v == kSkip) continue;
    // After the first '=' only more padding or white space may follow.
    if (v == kInvalid || (v >= 0 && pads > 0)) {
      out.clear();
      return false;
    }
    if (v == kPad) {
      ++pads;
      continue;
    }
    ++digits;
    acc = acc << 6 | static_cast<unsigned>(v);
    if (++held == 4) {
      out += static_cast<char>(acc >> 16);
      out += static_cast<char>((acc >> 8) & 255);
      out += static_cast<char>(acc & 255);
      acc = 0;
      held = 0;
    }
  }
  // One leftover digit carries no whole byte; padding, if present, must complete the quartet.
  const bool ok = held != 1 && (pads == 0 || (held > 0 && (digits + pads) % 4 == 0));
  // "QQ" and "QQ==" pass. "QQ=" fails because 2 digits and 1 pad are not a multiple of four, and
  // "QUJD=" because a full quartet leaves nothing to pad.
  if (!ok) {
    out.clear();
    return false;
  }
  if (held == 2) {
    // Two digits hold 12 bits, of which the low 4 are filler: "QQ" gives 0x410, and shifting by 4
    // leaves 0x41. Three digits hold 18 bits with 2 of filler.
    out += static_cast<char>(acc >> 4);
  } else if (held == 3) {
    out += static_cast<char>(acc >> 10);
    out += static_cast<char>((acc >> 2) & 255);
  }
  return true;
}

// Swaps the two characters that differ and leaves the length alone, so missing padding is not
// added.
std::string base64_url_to_standard(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '-') c = '+';
    else if (c == '_') c = '/';
  }
  return out;
}

// Tests only the two header bytes: method 8 (deflate), a window of at most 32 KB, and a check that
// makes the pair a multiple of 31. 0x78 0x9C passes, as 30876 is 31 * 996. The data behind them
// may still fail to inflate.
bool looks_like_zlib(std::string_view data) {
  if (data.size() < 2) return false;
  const unsigned cmf = static_cast<unsigned char>(data[0]);
  const unsigned flg = static_cast<unsigned char>(data[1]);
  return (cmf & 15) == 8 && (cmf >> 4) <= 7 && (cmf << 8 | flg) % 31 == 0;
}

// Unpacks one complete stream of at most max_out bytes. Input that stops early, is damaged or runs
// on past the stream's end gives false.
bool zlib_inflate(std::string_view data, std::string& out, std::size_t max_out) {
  out.clear();
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  const auto* next = reinterpret_cast<const Bytef*>(data.data());
  std::size_t left = data.size();
  unsigned char chunk[16384];
  bool ok = false;
  for (;;) {
    if (zs.avail_in == 0 && left > 0) {
      // zlib counts its input in a uInt, so longer data is handed over in portions, the next one
      // when the last is used up.
      const auto take = static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
      zs.next_in = const_cast<Bytef*>(next);
      zs.avail_in = take;
      next += take;
      left -= take;
    }
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const std::size_t produced = sizeof chunk - zs.avail_out;
    // Tested before the append, so out never grows past max_out and the subtraction cannot wrap.
    // With max_out 20000, a first full chunk of 16384 leaves room for 3616.
    if (produced > max_out - out.size()) break;
    out.append(reinterpret_cast<const char*>(chunk), produced);
    if (rc == Z_STREAM_END) {
      ok = zs.avail_in == 0 && left == 0;
      break;
    }
    // Z_BUF_ERROR here means the input ran out before the stream's end.
    if (rc != Z_OK) break;
  }
  // Every way out of the loop is a break, so the stream's memory is released on failure too.
  inflateEnd(&zs);
  if (!ok) out.clear();
  return ok;
}

std::string zlib_deflate(std::string_view data) {
  // compressBound gives the largest size the result can have; compress2 then sets size to the
  // bytes really written, and the string is cut to that.
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                data.size(), Z_DEFAULT_COMPRESSION) != Z_OK) {
    return {};
  }
  out.resize(size);
  return out;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The time taken does not depend on where the contents first differ; only a difference in length
  // returns early. Empty views skip the call, as their data pointers may be null.
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool form_unescape(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '+') {
      out += ' ';
    } else if (c != '%') {
      out += c;
    } else {
      // Both digits must lie within the text, so "%4" at the end fails. The second is read only
      // after the first proved valid.
      const int hi = i + 2 < in.size() ? hex_digit(in[i + 1]) : -1;
      const int lo = hi >= 0 ? hex_digit(in[i + 2]) : -1;
      if (lo < 0) return false;
      out += static_cast<char>(hi << 4 | lo);
      i += 2;
    }
  }
  return true;
}

}  // namespace

// Works byte by byte, so a multi-byte character becomes several escapes. A space becomes "%20",
// not '+', and form_decode reads either.
std::string url_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Splits at '&' and the first '=' before unescaping, so an escaped "%26" stays part of its value
// and "k=a=b" gives "a=b". "a=1&&b" yields a with "1" and b with an empty value. Repeated names
// are kept in order.
bool form_decode(std::string_view text, std::vector<std::pair<std::string, std::string>>& fields) {
  fields.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view field = text.substr(start, end - start);
    start = end + 1;
    if (field.empty()) continue;
    const std::size_t eq = field.find('=');
    std::pair<std::string, std::string> kv;
    if (!form_unescape(field.substr(0, eq), kv.first) ||
        (eq != std::string_view::npos && !form_unescape(field.substr(eq + 1), kv.second))) {
      fields.clear();
      return false;
    }
    fields.push_back(std::move(kv));
  }
  return true;
}

}  // namespace vexo
