// Record file definitions: record length and keys of segments, and their classic byte layout
// (a 16-byte file description, then 16 bytes per segment) used by Create and Stat.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recman/btcodes.h"

namespace orv {

// Segment types the record manager orders by (others are refused at Create).
enum class SegType : uint8_t {
  String = 0,     // byte by byte, unsigned
  Integer = 1,    // signed little-endian, 1/2/4/8 bytes
  Float = 2,      // IEEE little-endian, 4/8 bytes
  LString = 10,   // length byte, then text
  ZString = 11,   // text up to the first NUL
  Unsigned = 14,  // unsigned little-endian binary
};

struct RecSeg {
  int offset = 0;  // from 0
  int length = 0;
  SegType type = SegType::String;
  bool desc = false;
  bool nocase = false;  // letters compared in upper case
};

struct RecKey {
  std::vector<RecSeg> segs;
  bool dup = false;      // duplicates allowed
  bool mod = false;      // Update may change it
  bool nullAll = false;  // key left out of its path when every byte equals nullValue
  bool nullAny = false;  // ... when any segment is all nullValue
  uint8_t nullValue = 0;
};

struct RecDef {
  int reclen = 0;
  int pageSize = 4096;
  std::vector<RecKey> keys;
};

namespace segflag {
constexpr int Dup = 0x1, Mod = 0x2, Binary = 0x4, NullAll = 0x8, More = 0x10, Acs = 0x20,
              Desc = 0x40, Extended = 0x100, NullAny = 0x200, NoCase = 0x400;
}

int keyLength(const RecKey& key);

// The classic create buffer for def (recutil and the setup tool build files with it).
std::string createBuffer(const RecDef& def);
// Reads a create buffer (or a Stat result) into def; 0 or the status of the fault (22 short
// buffer, 27 key position, 28 bad record length, 29 key length, 49 key type).
Status parseCreateBuffer(std::string_view buf, RecDef& def);
// The Stat result: the file description with the record count, then the segments with each
// key's count of distinct values.
std::string statBuffer(const RecDef& def, uint32_t records, const std::vector<uint32_t>& unique);
// The record count in a Stat result.
uint32_t statRecords(std::string_view buf);

}  // namespace orv
