/*
 * Checks the codecs from the bottom up: MD5 and base64 against published vectors, then zlib, text
 * comparison and form fields, and last the store payload, which combines base64, zlib and MD5.
 * Outputs are often filled with a stale value first, because the decoders must replace what was
 * there and leave nothing behind on failure. The one exception is store_payload_text, which keeps
 * the decoded bytes when only the inflating fails.
 */
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vexo {
namespace {

TEST(Md5, Rfc1321Vectors) {
  // The last two inputs need a second 64-byte block: 80 characters do not fit in one, and 62 leave
  // no room for the padding byte and the 8-byte length.
  const std::pair<const char*, const char*> cases[] = {
      {"", "d47674ac2c7e54972b55dccb0338e717"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [in, hex] : cases) EXPECT_EQ(md5_hex(in), hex) << in;
}

TEST(Base64, Rfc4648VectorsBothWays) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, padded] : cases) {
    std::string unpadded = padded;
    // Cuts the padding: for "Zg==" the last other character is at 1, so erasing starts at 2. For
    // "" the search returns npos, and adding 1 wraps to 0, which erases nothing.
    unpadded.erase(unpadded.find_last_not_of('=') + 1);
    EXPECT_EQ(base64_encode(plain, false, true), padded);
    EXPECT_EQ(base64_encode(plain, true, false), unpadded);
    std::string out;
    EXPECT_TRUE(base64_decode(padded, out));
    EXPECT_EQ(out, plain);
    EXPECT_TRUE(base64_decode(unpadded, out));
    EXPECT_EQ(out, plain);
  }
}

TEST(Base64, AlphabetsAndRoundTripOfEveryByte) {
  // These three bytes split into the six-bit values 62, 63, 62, 63, the only two whose characters
  // differ between the alphabets.
  EXPECT_EQ(base64_encode("\xfb\xff\xbf", false, true), "+/+/");
  EXPECT_EQ(base64_encode("\xfb\xff\xbf", true, true), "-_-_");
  // Only '-' and '_' are exchanged; characters already in the standard alphabet and the padding
  // pass through.
  EXPECT_EQ(base64_url_to_standard("a-b_c+/="), "a+b/c+/=");

  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (std::size_t len = 0; len <= all.size(); len += 37) {
    // The added len % 3 bytes give lengths 0, 38, 76, 111 and so on, which leave 0, 2, 1, 0 when
    // divided by 3, so each form of padding comes up.
    const std::string bytes = all.substr(0, len) + all.substr(0, len % 3);
    for (const bool url : {false, true}) {
      for (const bool pad : {false, true}) {
        std::string out;
        ASSERT_TRUE(base64_decode(base64_encode(bytes, url, pad), out));
        EXPECT_EQ(out, bytes);
      }
    }
  }
}

TEST(Base64, SkipsLineBreaksAndRejectsEverythingElse) {
  std::string out;
  EXPECT_TRUE(base64_decode(" Zm9v\r\nYmE=\n\t", out));
  EXPECT_EQ(out, "fooba");
  EXPECT_TRUE(base64_decode("-_-_+/+/", out));  // mixed alphabets
  EXPECT_EQ(out, "\xfb\xff\xbf\xfb\xff\xbf");

  // Padding may be left out entirely, but if present it must be complete and last: "Zg=" and
  // "Zg==Zg==" both fail. A single left-over character, as in "Zm9vY", holds six bits and cannot
  // make a byte. The byte 0x80 is negative where char is signed, so it must not reach a lookup
  // table unconverted.
  for (const char* bad : {"Zg=", "Z", "Zm9vY", "=", "Zm9v=", "Zm9v====", "Zg==Zg==", "Zg=a", "Zm9v!", "Zm.9v",
                          "Zm9v\x80"}) {
    out = "stale";
    EXPECT_FALSE(base64_decode(bad, out)) << bad;
    EXPECT_EQ(out, "") << bad;
  }
}

TEST(Zlib, HeaderCheck) {
  EXPECT_TRUE(looks_like_zlib(zlib_deflate("S2TXT_object_type=1\r\n")));
  EXPECT_TRUE(looks_like_zlib(std::string("\x78\x01", 2)));
  EXPECT_FALSE(looks_like_zlib(""));
  EXPECT_FALSE(looks_like_zlib("x"));
  EXPECT_FALSE(looks_like_zlib("S2TXT_object_type=1"));
  // The two header bytes, read as one big-endian number, must divide by 31: 0x7801 is 31 * 991,
  // and 0x7800 is one less. The next header, 0x8898, does divide by 31, so it is refused for its
  // window size alone.
  EXPECT_FALSE(looks_like_zlib(std::string("\x78\x00", 2)));  // header checksum wrong
  EXPECT_FALSE(looks_like_zlib(std::string("\x88\x98", 2)));  // window above 32 KiB
  EXPECT_FALSE(looks_like_zlib(std::string("\x79\x5d", 2)));  // not deflate
}

TEST(Zlib, InflatesWithinTheCap) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "S2TXT_object_type=" + std::to_string(i) + "\r\nx=12\r\n";
  const std::string packed = zlib_deflate(text);
  ASSERT_LT(packed.size(), text.size());

  std::string out;
  EXPECT_TRUE(zlib_inflate(packed, out, text.size()));
  EXPECT_EQ(out, text);
  // The cap is inclusive: a text of exactly that size passes, even 0 bytes with a cap of 0, while
  // one byte less room fails below.
  EXPECT_TRUE(zlib_inflate(zlib_deflate(""), out, 0));
  EXPECT_EQ(out, "");

  // A failure counts only if the call returns false and also empties the result, so no partly
  // inflated text can be taken for a whole one.
  const auto fails = [](const std::string& data, std::size_t cap) {
    std::string result = "stale";
    const bool ok = zlib_inflate(data, result, cap);
    return !ok && result.empty();
  };
  EXPECT_TRUE(fails(packed, text.size() - 1));
  // All of the text can be inflated by now, yet without its complete checksum at the end the
  // stream is refused.
  EXPECT_TRUE(fails(packed.substr(0, packed.size() - 1), text.size()));  // truncated checksum
  EXPECT_TRUE(fails(packed.substr(0, packed.size() / 2), text.size()));
  std::string corrupt = packed;
  corrupt[corrupt.size() / 2] ^= 0x55;
  EXPECT_TRUE(fails(corrupt, text.size()));
  // The stream must end where the data ends; a valid stream with bytes after it fails too.
  EXPECT_TRUE(fails(packed + "junk", text.size()));
  EXPECT_TRUE(fails(text, text.size()));  // plain level text is no zlib stream
}

TEST(Zlib, BombStopsAtTheCap) {
  // 32 MiB of zeros pack into less than 64 KiB, so the packed size says little about the result.
  // The cap of 1 MiB has to hold during inflating, and what was produced up to then is dropped.
  const std::string bomb = zlib_deflate(std::string(std::size_t{32} << 20, '\0'));
  ASSERT_LT(bomb.size(), std::size_t{64} << 10);
  std::string out;
  EXPECT_FALSE(zlib_inflate(bomb, out, std::size_t{1} << 20));
  EXPECT_TRUE(out.empty());
}

TEST(ConstantTimeEqual, ComparesWholeTexts) {
  EXPECT_TRUE(constant_time_equal("", ""));
  EXPECT_TRUE(constant_time_equal("d47674ac2c7e54972b55dccb0338e717", "d47674ac2c7e54972b55dccb0338e717"));
  EXPECT_FALSE(constant_time_equal("d47674ac2c7e54972b55dccb0338e717", "d44248aea83174f7ddde5bc7b0908a85"));
  EXPECT_FALSE(constant_time_equal("abc", "abcd"));
  EXPECT_FALSE(constant_time_equal("", "a"));
  // The lengths are given because a literal would otherwise end at its zero byte; the difference
  // lies behind that byte and must still be found.
  EXPECT_FALSE(constant_time_equal(std::string("a\0b", 3), std::string("a\0c", 3)));
}

TEST(FormDecode, FieldsInOrderWithEscapes) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // Empty pieces between '&' are skipped, a name without '=' gets an empty value, only the first
  // '=' divides, and repeated names are all kept in order. In the escape case '+' becomes a blank,
  // %2B and %2b a plus, and %00 a zero byte that counts towards the 7.
  const std::pair<const char*, Fields> cases[] = {
      {"", {}},
      {"&dat=load", {{"dat", "load"}}},
      {"fileno=12&check=load", {{"fileno", "12"}, {"check", "load"}}},
      {"&&a=1&&", {{"a", "1"}}},
      {"a=&b", {{"a", ""}, {"b", ""}}},
      {"a=x=y", {{"a", "x=y"}}},
      {"a+b=c+d%2B%2b%41%00", {{"a b", std::string("c d++A\0", 7)}}},
      {"%66ileno=%32", {{"fileno", "2"}}},
      {"dat=-_AZaz09", {{"dat", "-_AZaz09"}}},
      {"a=1&a=2", {{"a", "1"}, {"a", "2"}}},
  };
  for (const auto& [text, want] : cases) {
    Fields got{{"stale", "x"}};
    EXPECT_TRUE(form_decode(text, got)) << text;
    EXPECT_EQ(got, want) << text;
  }
  // One bad escape discards the whole form: "a=1&b=%" does not even keep a=1. A '%' is never taken
  // literally.
  for (const char* bad : {"a=%", "a=%4", "a=%4g", "%zz=1", "a=1&b=%", "a=%%41"}) {
    Fields got{{"stale", "x"}};
    EXPECT_FALSE(form_decode(bad, got)) << bad;
    EXPECT_TRUE(got.empty()) << bad;
  }
}

TEST(StorePayload, EncodingSignatureAndDecodingBack) {
  const std::string level = "S2TXT_object_type=12\r\nx=5\r\ntxt=\xc3\xa4?>\r\n";
  const std::string payload = store_payload(level);
  // The payload must survive as a form value without escapes: form_decode would turn a '+' into a
  // blank.
  EXPECT_EQ(payload.find_first_of("+/="), std::string::npos);
  EXPECT_EQ(store_signature("", "secret"), md5_hex("secret"));  // the empty editor's save
  // The signature is the MD5 of the payload followed by the secret, so an empty payload leaves the
  // MD5 of the secret alone.
  EXPECT_EQ(store_signature(payload, "k"), md5_hex(payload + "k"));

  std::string text;
  EXPECT_EQ(store_payload_text(payload, text, 1 << 20), StorePayloadText::level_text);
  EXPECT_EQ(text, level);
  EXPECT_EQ(store_payload_text(base64_encode(level, false, true), text, 1 << 20), StorePayloadText::level_text);
  EXPECT_EQ(text, level);

  const std::string packed = store_payload(zlib_deflate(level));
  EXPECT_EQ(store_payload_text(packed, text, 1 << 20), StorePayloadText::inflated);
  EXPECT_EQ(text, level);
  // With the cap one byte short the text holds the still packed bytes, so callers must look at the
  // returned kind before using it as a level.
  EXPECT_EQ(store_payload_text(packed, text, level.size() - 1), StorePayloadText::not_inflated);
  EXPECT_EQ(text, zlib_deflate(level));  // kept as decoded

  // An empty payload is valid base64 for no bytes, so it fails one step later, at inflating, and
  // not as bad base64.
  EXPECT_EQ(store_payload_text("", text, 100), StorePayloadText::not_inflated);
  EXPECT_EQ(text, "");
  text = "stale";
  EXPECT_EQ(store_payload_text("not base64!", text, 100), StorePayloadText::not_base64);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace vexo
