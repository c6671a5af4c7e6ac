/*
 * Turns key segments into bytes whose plain memcmp order is the key order. A record's key goes
 * through recordKeyInto, which tests for null and then has encodeSeg append each segment in turn;
 * keyImage feeds raw key bytes through the same encodeSeg, so a search image and a record's image
 * compare directly. putKeyBytes only gathers the raw bytes, unencoded, for the key buffer. Bytes
 * past a record's end count as blanks on both routes.
 */
#include "recman/reckey.h"

#include <algorithm>
#include <cstring>

namespace orv {
namespace {

// Little-endian bytes made big-endian, so that memcmp orders them as unsigned numbers.
void reversed(std::string& out, std::string_view b) {
  out.append(b.rbegin(), b.rend());
}

void encodeSeg(std::string& out, const RecSeg& seg, std::string_view b) {
  size_t start = out.size();
  switch (seg.type) {
    case SegType::Integer:
      reversed(out, b);
      // Flipping the sign bit puts negatives first: in two bytes, -1 becomes 7F FF and 1 becomes
      // 80 01.
      out[start] = char(uint8_t(out[start]) ^ 0x80);
      break;
    case SegType::Unsigned:
      reversed(out, b);
      break;
    case SegType::Float: {
      reversed(out, b);
      // Negative numbers order backwards: flip them whole; positives only get the sign bit.
      if (uint8_t(out[start]) & 0x80)
        for (size_t i = start; i < out.size(); ++i) out[i] = char(~uint8_t(out[i]));
      else
        out[start] = char(uint8_t(out[start]) ^ 0x80);
      break;
    }
    case SegType::ZString: {
      // Whatever follows the terminator is zeroed, so leftover bytes there can't make equal
      // strings differ; without a terminator the whole segment is text.
      size_t n = std::min(b.find('\0'), b.size());
      out.append(b.substr(0, n));
      out.append(b.size() - n, '\0');
      break;
    }
    case SegType::LString: {
      // The length byte is capped at the room behind it and left out of the image: 02 'A' 'B' 'x'
      // 'y' gives 'A' 'B' 00 00 00, still five bytes.
      size_t n = b.empty() ? 0 : std::min<size_t>(uint8_t(b[0]), b.size() - 1);
      out.append(b.substr(1, n));
      out.append(b.size() - n, '\0');
      break;
    }
    case SegType::String:
      out.append(b);
      break;
  }
  if (seg.nocase)
    for (size_t i = start; i < out.size(); ++i)
      if (out[i] >= 'a' && out[i] <= 'z') out[i] = char(out[i] - 'a' + 'A');
  // Inversion must come last, since the case folding above looks for plain letters.
  if (seg.desc)
    for (size_t i = start; i < out.size(); ++i) out[i] = char(~uint8_t(out[i]));
}

bool allNull(std::string_view b, uint8_t v) {
  return std::all_of(b.begin(), b.end(), [v](char c) { return uint8_t(c) == v; });
}

// The key image of rec on key into out; false for a null key.
bool recordKeyInto(const RecKey& key, std::string_view rec, std::string& out) {
  // Each segment's bytes as the record has them, blank past its end: what keyBytes gives.
  std::string pad;
  // The view may point into pad, so it holds only until the next call.
  auto bytesOf = [&](const RecSeg& s) -> std::string_view {
    if (size_t(s.offset) + size_t(s.length) <= rec.size()) return rec.substr(s.offset, s.length);
    pad.assign(size_t(s.offset) < rec.size() ? rec.substr(s.offset) : "");
    pad.resize(size_t(s.length), ' ');
    return pad;
  };
  // Nulls are judged on the raw bytes, before encoding changes them; on a null key out stays
  // untouched.
  if (key.nullAll || key.nullAny) {
    bool all = true;
    for (const RecSeg& s : key.segs) {
      const bool null = allNull(bytesOf(s), key.nullValue);
      if (key.nullAny && null) return false;
      all = all && null;
    }
    if (key.nullAll && all) return false;
  }
  out.clear();
  out.reserve(size_t(keyLength(key)));
  for (const RecSeg& s : key.segs) encodeSeg(out, s, bytesOf(s));
  return true;
}

}  // namespace

std::string keyBytes(const RecKey& key, std::string_view rec) {
  std::string out;
  putKeyBytes(out, key, rec);
  return out;
}

void putKeyBytes(std::string& buf, const RecKey& key, std::string_view rec) {
  const size_t len = size_t(keyLength(key));
  // Only grows: bytes beyond the key in a longer buffer are kept.
  if (buf.size() < len) buf.resize(len, ' ');
  size_t at = 0;
  for (const RecSeg& s : key.segs) {
    if (size_t(s.offset) + size_t(s.length) <= rec.size()) {
      std::memcpy(buf.data() + at, rec.data() + s.offset, size_t(s.length));
      at += s.length;
      continue;
    }
    std::string_view b = size_t(s.offset) < rec.size() ? rec.substr(s.offset, s.length) : "";
    buf.replace(at, b.size(), b);
    buf.replace(at + b.size(), s.length - b.size(), s.length - b.size(), ' ');
    at += s.length;
  }
}

std::string keyImage(const RecKey& key, std::string_view raw) {
  std::string padded;
  int len = keyLength(key);
  if (raw.size() < size_t(len)) {
    padded.assign(raw);
    padded.resize(len, ' ');
    // raw now views padded, which has to outlive the loop below.
    raw = padded;
  }
  std::string out;
  out.reserve(len);
  size_t off = 0;
  for (const RecSeg& s : key.segs) {
    encodeSeg(out, s, raw.substr(off, s.length));
    off += s.length;
  }
  return out;
}


std::optional<std::string> recordKey(const RecKey& key, std::string_view rec) {
  std::string out;
  if (!recordKeyInto(key, rec, out)) return std::nullopt;
  return out;
}

std::vector<std::optional<std::string>> recordKeys(const RecDef& def, std::string_view rec) {
  std::vector<std::optional<std::string>> keys;
  recordKeys(def, rec, keys);
  return keys;
}

void recordKeys(const RecDef& def, std::string_view rec,
                std::vector<std::optional<std::string>>& keys) {
  keys.resize(def.keys.size());
  for (size_t k = 0; k < def.keys.size(); ++k) {
    // An engaged entry keeps its string for reuse; a null key drops it, so the next record starts
    // a new one.
    if (!keys[k]) keys[k].emplace();
    if (!recordKeyInto(def.keys[k], rec, *keys[k])) keys[k].reset();
  }
}

}  // namespace orv
