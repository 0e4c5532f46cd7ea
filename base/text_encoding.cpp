// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/text_encoding.h"

#include <cstdint>

namespace base {
namespace {

// Converts bytes to UTF-16 text and back in UTF-8, UTF-16LE and UTF-16BE, and file system path
// bytes to UTF-16 and back without loss. Reading goes DecodeWithMark → DetectEncoding →
// DecodeText, which picks DecodeUtf8 or DecodeUtf16 and reports replacements through a flag;
// writing goes EncodeWithMark → EncodeText → EncodeUtf8 or EncodeUtf16. Paths take their own
// route: DecodePath escapes each byte outside a valid UTF-8 sequence as U+DC00 + byte, EncodePath
// writes those escapes back as raw bytes and passes the runs between them to EncodeUtf8, and
// ShownPath swaps them for U+FFFD. No function keeps state between calls.
constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kByteOrderMarkCharacter = 0xFEFF;

// Appends the code point as one or two UTF-16 units.
void AppendCodePoint(std::u16string& out, std::uint32_t code_point) {
  if (code_point < 0x10000) {
    out.push_back(static_cast<char16_t>(code_point));
    return;
  }
  // A supplementary code point becomes a surrogate pair; U+1F600 gives 0xF600 here, then 0xD800 +
  // 0x3D = D83D and 0xDC00 + 0x200 = DE00.
  code_point -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
}

// Decodes UTF-8; each maximal subpart of an ill-formed sequence becomes one U+FFFD, the way
// browsers and Qt do it, so the same bytes always give the same text.
std::u16string DecodeUtf8(std::string_view bytes, bool& undecodable) {
  std::u16string out;
  out.reserve(bytes.size());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // `lower` and `upper` bound only the first continuation byte and are reset to 80..BF after it.
    // Leads C0, C1, F5..FF and stray continuation bytes fall to the else branch as one U+FFFD
    // each.
    int needed = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    std::uint32_t code_point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
      code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      code_point = lead & 0x0F;
      if (lead == 0xE0)
        lower = 0xA0;  // overlong
      if (lead == 0xED)
        upper = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      code_point = lead & 0x07;
      if (lead == 0xF0)
        lower = 0x90;  // overlong
      if (lead == 0xF4)
        upper = 0x8F;  // above U+10FFFF
    } else {
      out.push_back(kReplacement);
      undecodable = true;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool complete = true;
    // The loop stops at the first byte out of range without taking it, so `j` points at that byte
    // and decoding resumes there: E2 82 41 gives one U+FFFD for E2 82, then 'A'; E0 80 gives two,
    // since 80 is below A0 for E0 and then stands alone.
    for (int k = 0; k < needed; ++k, ++j) {
      // Input that ends inside a sequence counts as an out-of-range byte, so the sequence so far
      // becomes one U+FFFD.
      const auto next = j < n ? static_cast<unsigned char>(bytes[j]) : 0;
      if (j >= n || next < lower || next > upper) {
        complete = false;
        break;
      }
      code_point = (code_point << 6) | (next & 0x3F);
      lower = 0x80;
      upper = 0xBF;
    }
    if (complete) {
      AppendCodePoint(out, code_point);
    } else {
      out.push_back(kReplacement);
      undecodable = true;
    }
    i = j;
  }
  return out;
}

std::u16string DecodeUtf16(std::string_view bytes, bool little_endian, bool& undecodable) {
  std::u16string out;
  out.reserve(bytes.size() / 2 + 1);
  // Units are copied as read, surrogates unchecked; only an odd trailing byte is replaced, so 5
  // bytes give 2 units and one U+FFFD.
  const std::size_t pairs = bytes.size() / 2;
  for (std::size_t k = 0; k < pairs; ++k) {
    const auto first = static_cast<unsigned char>(bytes[2 * k]);
    const auto second = static_cast<unsigned char>(bytes[2 * k + 1]);
    out.push_back(little_endian ? static_cast<char16_t>(first | (second << 8))
                                : static_cast<char16_t>((first << 8) | second));
  }
  if (bytes.size() % 2 != 0) {
    out.push_back(kReplacement);
    undecodable = true;
  }
  return out;
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::string EncodeUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t code_point = text[i];
    // D83D DE00 combines to 0x10000 + (0x3D << 10) + 0x200 = U+1F600; an unpaired half becomes
    // U+FFFD, written as EF BF BD.
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      code_point = kReplacement;
    }
    if (code_point < 0x80) {
      out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
      out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
  }
  return out;
}

std::string EncodeUtf16(std::u16string_view text, bool little_endian) {
  std::string out;
  // Sized up front because each unit fills exactly the two bytes at 2i; unpaired surrogates are
  // written unchanged here, unlike in UTF-8.
  out.resize(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto low = static_cast<char>(text[i] & 0xFF);
    const auto high = static_cast<char>(text[i] >> 8);
    out[2 * i] = little_endian ? low : high;
    out[2 * i + 1] = little_endian ? high : low;
  }
  return out;
}

}  // namespace

EncodingMark DetectEncoding(std::string_view bytes) {
  // substr of a shorter input yields a shorter view, so a file of one or two bytes just fails the
  // comparisons.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    return {TextEncoding::kUtf8, 3};
  if (bytes.substr(0, 2) == "\xFF\xFE")
    return {TextEncoding::kUtf16Le, 2};
  if (bytes.substr(0, 2) == "\xFE\xFF")
    return {TextEncoding::kUtf16Be, 2};
  return {TextEncoding::kUtf8, 0};
}

std::string_view ByteOrderMark(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf16Le:
      return "\xFF\xFE";
    case TextEncoding::kUtf16Be:
      return "\xFE\xFF";
    case TextEncoding::kUtf8:
      break;
  }
  // kUtf8 breaks out of the switch to reach this mark.
  return "\xEF\xBB\xBF";
}

std::u16string DecodeText(std::string_view bytes, TextEncoding encoding, bool* undecodable) {
  bool replaced = false;
  std::u16string text;
  switch (encoding) {
    case TextEncoding::kUtf16Le:
      text = DecodeUtf16(bytes, true, replaced);
      break;
    case TextEncoding::kUtf16Be:
      text = DecodeUtf16(bytes, false, replaced);
      break;
    case TextEncoding::kUtf8:
      text = DecodeUtf8(bytes, replaced);
      break;
  }
  // Without a pointer the flag is dropped; with one it is always written, false included.
  if (undecodable)
    *undecodable = replaced;
  return text;
}

std::string EncodeText(std::u16string_view text, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf16Le:
      return EncodeUtf16(text, true);
    case TextEncoding::kUtf16Be:
      return EncodeUtf16(text, false);
    case TextEncoding::kUtf8:
      break;
  }
  return EncodeUtf8(text);
}

DecodedText DecodeWithMark(std::string_view bytes) {
  const EncodingMark mark = DetectEncoding(bytes);
  DecodedText decoded;
  // The mark's bytes are skipped before decoding, so the text holds no U+FEFF for it; a second
  // U+FEFF right after the mark stays in the text.
  decoded.text = DecodeText(bytes.substr(mark.mark_size), mark.encoding, &decoded.undecodable);
  decoded.encoding = mark.encoding;
  decoded.has_mark = mark.mark_size > 0;
  return decoded;
}

std::string EncodeWithMark(std::u16string_view text, TextEncoding encoding, bool with_mark) {
  std::string body = EncodeText(text, encoding);
  // A text that begins with U+FEFF would begin with the mark's own bytes, and be read back as a
  // marked text without that character: the mark goes first, so the character stays.
  if (!with_mark && (text.empty() || text.front() != kByteOrderMarkCharacter))
    return body;
  std::string out(ByteOrderMark(encoding));
  out += body;
  return out;
}

namespace {

// The byte an escaped unit of DecodePath stands for, or nothing for any other unit.
bool IsEscapedByte(char16_t unit) {
  // Only bytes 80..FF are ever escaped, because DecodePath copies every ASCII byte as it is.
  return unit >= 0xDC80 && unit <= 0xDCFF;
}

// The code point of the valid UTF-8 sequence at `bytes[i]` and its length; length 0 when the
// bytes there are no valid sequence (a stray or missing continuation byte, an overlong form, a
// surrogate, a code point beyond U+10FFFF).
std::pair<std::uint32_t, std::size_t> Utf8SequenceAt(std::string_view bytes, std::size_t i) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  std::size_t length = 0;
  std::uint32_t code_point = 0;
  std::uint32_t smallest = 0;
  // These masks also accept C0, C1 and F5..F7 as leads; the checks after the loop reject what they
  // produce, as C0 AF gives 0x2F, below 0x80, and so length 0.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code_point = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code_point = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code_point = lead & 0x07, smallest = 0x10000;
  } else {
    return {0, 0};
  }
  if (i + length > bytes.size())
    return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80)
      return {0, 0};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  if (code_point < smallest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return {0, 0};
  }
  return {code_point, length};
}

}  // namespace

std::u16string DecodePath(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++i;
      continue;
    }
    const auto [code_point, length] = Utf8SequenceAt(bytes, i);
    if (length == 0) {
      // Unlike DecodeUtf8, a failure escapes a single byte and moves on by one, so each byte of a
      // broken sequence keeps its own value; Latin-1 E9 before 't' becomes U+DCE9.
      out.push_back(static_cast<char16_t>(0xDC00 + byte));
      ++i;
      continue;
    }
    if (code_point >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code_point));
    }
    i += length;
  }
  return out;
}

std::string EncodePath(std::u16string_view path) {
  std::string out;
  out.reserve(path.size());
  std::size_t run = 0;  // the start of the units not yet written
  for (std::size_t i = 0; i < path.size(); ++i) {
    // A unit in DC80..DCFF right after a high surrogate is the second half of a real character, as
    // U+10080 decodes to D800 DC80; without this check its half would be written as the raw byte
    // 0x80.
    const bool paired_low = i > 0 && IsHighSurrogate(path[i - 1]) && IsLowSurrogate(path[i]);
    if (!IsEscapedByte(path[i]) || paired_low)
      continue;
    // The units before the escape are written first, so bytes keep their order; lone surrogates in
    // such a run that no byte made become EF BF BD.
    out += EncodeUtf8(path.substr(run, i - run));
    // U+DCE9 minus 0xDC00 gives back the byte E9.
    out.push_back(static_cast<char>(path[i] - 0xDC00));
    run = i + 1;
  }
  out += EncodeUtf8(path.substr(run));
  return out;
}

std::u16string ShownPath(std::u16string_view path) {
  // The pairing test reads the unit before, which stays unchanged, since only units in DC80..DCFF
  // are replaced and a high surrogate never is.
  std::u16string shown(path);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const bool paired_low = i > 0 && IsHighSurrogate(shown[i - 1]) && IsLowSurrogate(shown[i]);
    if (IsEscapedByte(shown[i]) && !paired_low)
      shown[i] = kReplacement;
  }
  return shown;
}

}  // namespace base
