/*
 * Turns the whole state block into one byte string and back, so that it can pass from one program
 * to the next. A single walk visits the members, and either a Writer or a Reader is plugged into
 * it. Integers and text lengths go to a fixed-size part, the texts themselves behind it, and the
 * undo history last as a tagged section. Loading checks each length against the bytes that remain
 * and gives up the whole block when one does not fit.
 */
#include "editor-shared/state_block.h"

#include <type_traits>
#include <utility>

#include "base/bytes.h"
#include "runtime/progstart.h"

namespace orv {
namespace {

// One walk over the members in image order serves both directions, so writer and reader
// cannot drift apart.
template <class Io>
void walk(Io& io, auto& s) {
  // The order of these calls is the image format. Moving, adding or dropping one shifts the slots
  // behind it, so the programs that exchange the block must all be built with the same walk.
  for (int i = 1; i <= kBtSlots; ++i) io.str(s.BT.BTDATA[i]);
  for (int i = 1; i <= kBtSlots; ++i) io.str(s.BT.BTKEY[i]);
  for (int i = 1; i <= kBtSlots; ++i) io.i16(s.BT.BTRECLEN[i]);
  for (int i = 1; i <= kBtSlots; ++i) io.i16(s.BT.BTISOPEN[i]);
  for (int i = 1; i <= kBtSlots; ++i) io.i16(s.BT.BTKEYNO[i]);
  io.i16(s.FORMID);
  io.str(s.FORMNAME);
  io.i16(s.PAGE);
  io.str(s.MODCODE);
  io.str(s.PROGID);
  io.str(s.RESERVED1);
  io.str(s.COMPDIR);
  io.str(s.ELEMHELP);
  io.str(s.HELPLINE);
  io.arr(s.ELEM, &Io::str);
  io.arr(s.ELEMCNT, &Io::i16);
  io.i16(s.ACTIVE);
  io.str(s.SCRBUF);
  io.str(s.CURELEM);
  io.str(s.RESERVED2);
  io.str(s.TITLFILE);
  io.str(s.DEFNFILE);
  io.str(s.CONFIGFILE);
  io.str(s.STYLEDIR);
  io.str(s.PAGESTAMP);
  io.i16(s.RESWIN);
  io.i16(s.OVERHANG);
  io.i16(s.ANCHOR);
  io.i16(s.HIDEDATA);
  io.i16(s.HDRLINES);
  io.i16(s.FTRLINES);
  io.i16(s.PAGELINES);
  io.i16(s.ITEMLINES);
  io.arr(s.WINROW, &Io::i16);
  io.arr(s.WINVIS, &Io::i16);
  io.arr(s.WINLEN, &Io::i16);
  io.i16(s.LEFTCOL);
  io.i16(s.MAXCOL);
  io.i16(s.VIEWW);
  io.arr(s.WPOS, &Io::i16);
  io.arr(s.HPOS, &Io::i16);
  io.arr(s.WSTATE, &Io::i16);
  io.arr(s.WDESC, &Io::str);
  io.arr(s.TEXT, &Io::str);
  io.arr(s.RULER, &Io::str);
  io.i16(s.CURWIN);
  io.i16(s.CURGRP);
  io.i16(s.FUNC);
  io.arr(s.CF, &Io::str);
  io.arr(s.CFCOUNT, &Io::i16);
  io.arr(s.WGFLD, &Io::str);
  io.arr(s.WGDESC, &Io::str);
  io.arr(s.WGNFLD, &Io::i16);
  io.arr(s.WGFILE, &Io::str);
  io.arr(s.WGMARK, &Io::str);
  io.arr(s.WGNFILE, &Io::i16);
  io.arr(s.FORMULA, &Io::str);
  io.arr(s.FORMCNT, &Io::i16);
  io.arr(s.WPRINT, &Io::i16);
  io.arr(s.WTAG, &Io::str);
  io.str(s.PRTOPT);
  io.str(s.STYLE);
  io.i16(s.DIRTY);
  io.i16(s.CANTOTAL);
  io.i16(s.INSMODE);
  io.arr(s.PICKLIST, &Io::str);
  io.arr(s.TAGLIST, &Io::str);
}

// Arrays in image order: one-dimensional in index order, two-dimensional with the first index
// varying fastest.
template <class Self>
struct ArrayWalk {
  template <class A, class F>
  void arr(A& a, F f) {
    using T = std::remove_cvref_t<A>;
    auto& self = static_cast<Self&>(*this);
    // Only a two-dimensional array has rows(); its elements go out as (1,1), (2,1) and so on,
    // before column 2 begins.
    if constexpr (requires { T::rows(); }) {
      for (int j = 1; j <= T::cols(); ++j)
        for (int i = 1; i <= T::rows(); ++i) (self.*f)(a(i, j));
    } else {
      for (int i = 1; i <= T::size(); ++i) (self.*f)(a[i]);
    }
  }
};

struct Writer : ArrayWalk<Writer> {
  std::string fixed, texts;
  void i16(const int& v) { fixed += mki(v); }
  void str(const std::string& v) {
    // Reserves four bytes and then overwrites them with the length: "AB" adds the number 2 to
    // fixed and its two letters to texts.
    fixed += mki(0) + mki(0);
    putI32(fixed, fixed.size() - 4, static_cast<int32_t>(v.size()));
    texts += v;
  }
};

struct Reader : ArrayWalk<Reader> {
  std::string_view image;
  // Two cursors run through the image: pos over the fixed slots, textPos over the texts behind
  // them.
  size_t pos = 0, textPos = kStateFixedSize;
  bool ok = true;
  void i16(int& v) {
    v = getI16(image, pos);
    pos += 2;
  }
  void str(std::string& v) {
    int32_t len = getI32(image, pos);
    pos += 4;
    // textPos never passes the end of the image, so the subtraction cannot wrap. After a failure
    // the walk still runs on, and loadState rejects the result through ok.
    if (len < 0 || static_cast<size_t>(len) > image.size() - textPos) {
      ok = false;
      return;
    }
    v.assign(image.substr(textPos, static_cast<size_t>(len)));
    textPos += static_cast<size_t>(len);
  }
};

constexpr std::string_view kHistTag = "HIST";
constexpr int16_t kHistVersion = 1;
constexpr size_t kSectionHead = 4 + 2 + 4;

}  // namespace

std::string saveState(const VxState& s) {
  Writer w;
  walk(w, s);
  // The walk must produce no more than kStateFixedSize bytes, since resize would cut off the
  // excess and the texts would no longer match their slots.
  w.fixed.resize(kStateFixedSize, '\0');  // the reserved end of the block
  std::string image = w.fixed + w.texts;
  if (!s.UNDO.base.empty()) {
    const std::string hist = saveHistory(s.UNDO);
    image += kHistTag;
    image += mki(kHistVersion) + mki(0) + mki(0);
    putI32(image, image.size() - 4, static_cast<int32_t>(hist.size()));
    image += hist;
  }
  return image;
}

std::optional<VxState> loadState(std::string_view image) {
  // Has to precede the walk: the Reader starts its texts at kStateFixedSize, and a shorter image
  // would make its remaining-size subtraction wrap.
  if (image.size() < static_cast<size_t>(kStateFixedSize)) return std::nullopt;
  Reader r;
  r.image = image;
  VxState s;
  walk(r, s);
  if (!r.ok) return std::nullopt;
  // The sections must end exactly at the end of the image; three stray bytes, for instance, are
  // too few for a 10-byte section head and reject the block.
  for (size_t at = r.textPos; at != image.size();) {
    if (image.size() - at < kSectionHead) return std::nullopt;
    const std::string_view tag = image.substr(at, 4);
    const int16_t version = getI16(image, at + 4);
    const int32_t len = getI32(image, at + 6);
    at += kSectionHead;
    if (len < 0 || static_cast<size_t>(len) > image.size() - at) return std::nullopt;
    const std::string_view body = image.substr(at, static_cast<size_t>(len));
    at += static_cast<size_t>(len);
    // at already stands behind the body here, so skipping a section needs no further step.
    if (tag != kHistTag || version != kHistVersion) continue;
    auto hist = loadHistory(body);
    if (!hist) return std::nullopt;
    s.UNDO = std::move(*hist);
  }
  return s;
}

VxState inheritedState() {
  if (auto block = inheritedBlock(kStateKind))
    if (auto handed = loadState(*block)) return std::move(*handed);
  return VxState{};
}

}  // namespace orv
