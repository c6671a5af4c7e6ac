/*
 * Converts a RecDef to and from its byte layout: one 16-byte head, then 16 bytes per segment, keys
 * in order. createBuffer and statBuffer share build, and parseCreateBuffer reads back the same
 * offsets, so writer and reader must change together. The SQLite store keeps a create buffer in
 * its catalog and parses it on load, so a changed layout would also affect files already made.
 */
#include "recman/recdef.h"

#include "base/bytes.h"
#include "recman/btrv.h"

namespace orv {
namespace {

// Goes through uint16_t so that values up to 65535 keep their bits in the signed helper; getU16
// undoes it, so 40000 does not come back negative.
void putU16(std::string& b, size_t off, int v) {
  putI16(b, off, int16_t(uint16_t(v)));
}
int getU16(std::string_view b, size_t off) {
  return uint16_t(getI16(b, off));
}
int getU8(std::string_view b, size_t off) {
  return off < b.size() ? uint8_t(b[off]) : 0;
}

// Key-wide flags are repeated on each segment of the key. Extended is always set, which makes the
// parser take the type from byte 10.
int segFlags(const RecKey& key, const RecSeg& seg, bool more) {
  int f = segflag::Extended;
  if (key.dup) f |= segflag::Dup;
  if (key.mod) f |= segflag::Mod;
  if (key.nullAll) f |= segflag::NullAll;
  if (key.nullAny) f |= segflag::NullAny;
  if (more) f |= segflag::More;
  if (seg.desc) f |= segflag::Desc;
  if (seg.nocase) f |= segflag::NoCase;
  return f;
}

// Keys of one and two segments give 16 + 3 * 16 = 64 bytes. A null unique leaves the counts zero;
// otherwise it needs an entry per key.
std::string build(const RecDef& def, uint32_t records, const std::vector<uint32_t>* unique) {
  size_t nsegs = 0;
  for (const RecKey& k : def.keys) nsegs += k.segs.size();
  std::string b(16 + 16 * nsegs, '\0');
  putU16(b, 0, def.reclen);
  putU16(b, 2, def.pageSize);
  b[4] = char(def.keys.size());
  putI32(b, 6, int32_t(records));
  size_t off = 16;
  for (size_t k = 0; k < def.keys.size(); ++k) {
    const RecKey& key = def.keys[k];
    for (size_t s = 0; s < key.segs.size(); ++s, off += 16) {
      const RecSeg& seg = key.segs[s];
      // Stored positions count from 1, so offset 0 is written as 1.
      putU16(b, off, seg.offset + 1);
      putU16(b, off + 2, seg.length);
      putU16(b, off + 4, segFlags(key, seg, s + 1 < key.segs.size()));
      if (unique) putI32(b, off + 6, int32_t((*unique)[k]));
      b[off + 10] = char(seg.type);
      b[off + 11] = char(key.nullValue);
      b[off + 14] = char(k);
    }
  }
  return b;
}

bool validLength(SegType t, int len) {
  switch (t) {
    case SegType::Integer:
      return len == 1 || len == 2 || len == 4 || len == 8;
    case SegType::Float:
      return len == 4 || len == 8;
    default:
      return len > 0;
  }
}

}  // namespace

int keyLength(const RecKey& key) {
  int n = 0;
  for (const RecSeg& s : key.segs) n += s.length;
  return n;
}

std::string createBuffer(const RecDef& def) {
  return build(def, 0, nullptr);
}

std::string statBuffer(const RecDef& def, uint32_t records, const std::vector<uint32_t>& unique) {
  return build(def, records, &unique);
}

uint32_t statRecords(std::string_view buf) {
  return uint32_t(getI32(buf, 6));
}

// Fills a local definition and moves it out only at the end, so def is untouched on failure.
Status parseCreateBuffer(std::string_view buf, RecDef& def) {
  if (buf.size() < 16) return Status::BufferTooShort;
  RecDef out;
  out.reclen = getU16(buf, 0);
  out.pageSize = getU16(buf, 2);
  int nkeys = getU8(buf, 4);
  if (out.reclen < 1) return Status::BadRecordLength;
  size_t off = 16;
  for (int k = 0; k < nkeys; ++k) {
    RecKey key;
    bool more = true;
    while (more) {
      // Also ends the loop when More is set on the last segment present.
      if (off + 16 > buf.size()) return Status::BufferTooShort;
      int flags = getU16(buf, off + 4);
      RecSeg seg;
      seg.offset = getU16(buf, off) - 1;
      seg.length = getU16(buf, off + 2);
      int type = (flags & segflag::Extended) ? getU8(buf, off + 10)
                 : (flags & segflag::Binary) ? int(SegType::Unsigned)
                                             : int(SegType::String);
      if (type != 0 && type != 1 && type != 2 && type != 10 && type != 11 && type != 14)
        return Status::BadKeyType;
      seg.type = SegType(type);
      seg.desc = flags & segflag::Desc;
      seg.nocase = flags & segflag::NoCase;
      // The first segment decides for the whole key; these flags on later segments are ignored.
      if (key.segs.empty()) {
        key.dup = flags & segflag::Dup;
        key.mod = flags & segflag::Mod;
        key.nullAll = flags & segflag::NullAll;
        key.nullAny = flags & segflag::NullAny;
        key.nullValue = uint8_t(getU8(buf, off + 11));
      }
      // A stored position of 0 became -1 above. With reclen 100, offset 98 and length 4 reach 102
      // and are refused.
      if (seg.offset < 0 || seg.offset + seg.length > out.reclen) return Status::BadKeyPosition;
      if (!validLength(seg.type, seg.length)) return Status::BadKeyLength;
      key.segs.push_back(seg);
      more = flags & segflag::More;
      off += 16;
    }
    if (keyLength(key) > 255) return Status::BadKeyLength;
    out.keys.push_back(std::move(key));
  }
  def = std::move(out);
  return Status::Ok;
}

}  // namespace orv
