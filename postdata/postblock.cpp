/*
 * Turns a PostBlock into one byte string and back, and works out the directory of a file slot.
 * Writer and Reader run over the same member list, and the image carries no names or types, just
 * kMagic in front. Reader notes a failure in ok, which deserialisePostBlock checks once at the
 * end.
 */
#include "postdata/postblock.h"

#include "base/bytes.h"

namespace orv {
namespace {

constexpr std::string_view kMagic = "ORVPOST1";

// Every member in the block's order, so that writing and reading cannot drift apart.
template <class B, class F>
void members(B& b, F&& f) {
  f(b.CFGSEG), f(b.NORMBG), f(b.PAGEPRE), f(b.DRVBASE), f(b.ENTERKEY), f(b.ESCKEY), f(b.NORMFG);
  f(b.HDRADDR), f(b.NPRINTERS), f(b.DRVOFS), f(b.MODLIST), f(b.LOCKDELAY), f(b.LOCKTRIES);
  f(b.STATMSG), f(b.ROOTDIR), f(b.SUBDIR), f(b.SLOTPATH), f(b.SLOTMODE), f(b.SLOTNAME);
  f(b.SLOTREC), f(b.SLOTBUF), f(b.PGLENSCR), f(b.PGLENDSK), f(b.PRTDEF), f(b.PRTCODE);
  f(b.PRTLEN), f(b.SLOTLEN), f(b.PROGDIR), f(b.CTLTEXT), f(b.COLINE1), f(b.COLINE2);
  f(b.COLINE3), f(b.IVHIST), f(b.IVUSAGE), f(b.COSTMETH);
}

struct Writer {
  std::string out;
  void operator()(int16_t v) { out += mki(v); }
  void operator()(float v) {
    std::string s(4, '\0');
    putF32(s, 0, v);
    out += s;
  }
  void operator()(const std::string& s) {
    // The length goes first, in 4 bytes, so a string may hold zero bytes or blanks: "AB" takes 4 +
    // 2 = 6 bytes.
    std::string n(4, '\0');
    putI32(n, 0, static_cast<int32_t>(s.size()));
    out += n;
    out += s;
  }
  template <class T, size_t N>
  void operator()(const std::array<T, N>& a) {
    for (const auto& e : a) (*this)(e);
  }
};

struct Reader {
  std::string_view in;
  size_t pos = 0;
  bool ok = true;
  bool take(size_t n) {
    // pos does not pass the end, so the subtraction cannot wrap. Once ok is false it stays so, and
    // later members keep their defaults.
    if (!ok || in.size() - pos < n) return ok = false;
    pos += n;
    return true;
  }
  void operator()(int16_t& v) {
    if (take(2)) v = getI16(in, pos - 2);
  }
  void operator()(float& v) {
    if (take(4)) v = getF32(in, pos - 4);
  }
  void operator()(std::string& s) {
    if (!take(4)) return;
    int32_t n = getI32(in, pos - 4);
    if (n < 0 || !take(static_cast<size_t>(n))) return void(ok = false);
    s.assign(in.substr(pos - n, n));
  }
  template <class T, size_t N>
  void operator()(std::array<T, N>& a) {
    for (auto& e : a) (*this)(e);
  }
};

}  // namespace

std::string serialise(const PostBlock& b) {
  Writer w;
  w.out = kMagic;
  members(b, w);
  return std::move(w.out);
}

std::string slotDir(const PostBlock& blk, std::string_view n, const CfgPeek& peek) {
  int e = n.find('.') != std::string::npos ? 1 : 0;
  std::string code(n.substr(0, 2));
  size_t at = code.size() == 2 ? blk.MODLIST.find(code) : std::string::npos;
  // Module codes stand three characters apart in MODLIST, with two drive bytes each. A code found
  // at 6 gives m = 7 / 3 = 2, and a name with a dot then reads the byte at 2 * 2 + 1 = 5; a code
  // not in the list uses module 0.
  int m = at == std::string::npos ? 0 : static_cast<int>(at + 1) / 3;
  int s = e;
  if (e == 1 && code == blk.MODLIST.substr(0, 2)) s = 2;
  int drive = peek(blk.DRVBASE + static_cast<long>(blk.DRVOFS) + 2 * m + e);
  return std::string(1, drive > ' ' && drive < 127 ? static_cast<char>(drive) : '?') + ":" +
         blk.ROOTDIR + blk.SUBDIR[s];
}

std::optional<PostBlock> deserialisePostBlock(std::string_view image) {
  if (!image.starts_with(kMagic)) return std::nullopt;
  PostBlock b;
  Reader r{image, kMagic.size()};
  members(b, r);
  // Bytes left over are refused as well as missing ones.
  if (!r.ok || r.pos != image.size()) return std::nullopt;
  return b;
}

}  // namespace orv
