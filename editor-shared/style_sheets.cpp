/*
 * Reads the tag names of a style sheet into TAGLIST and keeps the form's element tags in line with
 * them. PICKSTYLE drives the sequence: it lists the sheets found, takes the choice into STYLE,
 * loads it with STYLELOAD and lets TAGCHECK look up the element tags through TAGFIND. The load has
 * to come first, because TAGCHECK knows only what TAGLIST holds at that moment.
 */
#include "editor-shared/style_sheets.h"

#include <algorithm>
#include <fstream>

#include "base/bytes.h"
#include "editor-shared/help_topics.h"
#include "runtime/dosfiles.h"
#include "runtime/dospath.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/prompt_lines.h"

namespace orv {
namespace {

constexpr size_t kBlock = 512, kSheetHeader = 438, kTagRecord = 200;
constexpr int kNotFound = 53;

bool byteLess(const std::string& a, const std::string& b) {
  // Compared as unsigned bytes, so a name starting with byte 128 or above sorts after the ASCII
  // names even where char is signed.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// A name that stays inside the style-sheet directory.
bool plainName(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 32;
  });
}

// The file read by 512-byte blocks. A block the file only partly holds is completed with NULs,
// as a record read at the end of a DOS file is; a block beyond the end ends the reading.
class BlockReader {
 public:
  explicit BlockReader(const std::string& path)
      : in_(path, std::ios::binary), opened_(static_cast<bool>(in_)) {}
  bool opened() const { return opened_; }
  bool failed() const { return failed_; }
  // Appends the next block to buf; false at the end of the file or on a read error.
  bool next(std::string& buf) {
    if (!in_) return false;
    std::string block(kBlock, '\0');
    // A short read fills only the front of the zeroed block and puts the stream in a failed state,
    // so the next call returns false: a 1000-byte file gives 512 bytes, then 488 plus 24 NULs,
    // then nothing.
    in_.read(block.data(), kBlock);
    const auto got = in_.gcount();
    if (in_.bad()) failed_ = true;
    if (got <= 0 || failed_) return false;
    buf += block;
    return true;
  }

 private:
  std::ifstream in_;
  bool opened_;
  bool failed_ = false;
};

}  // namespace

int STYLELOAD(VxState& S) {
  const std::string file = S.STYLEDIR + S.STYLE;
  const int exists = plainName(S.STYLE) ? FEXIST(file) : kNotFound;
  if (exists != 0) {
    ERRMSG("Unable to load style sheet:~~  " + file + "~");
    return exists;
  }
  auto path = hostPath(file);
  BlockReader in(path ? *path : std::string());
  std::string buf;
  const bool first = in.opened() && in.next(buf);
  S.TAGLIST.fill({});
  if (!in.opened() || in.failed()) {
    ERRMSG("Unable to load style sheet.~");
    return 0;
  }
  int n = 0;
  if (first) {
    buf.erase(0, kSheetHeader);
    for (int rec = 1; rec <= kMaxTags; ++rec) {
      // One more block is enough for a record: the header leaves 74 bytes, a block makes that 586,
      // record 1 leaves 386, record 2 leaves 186, and the next block makes that 698.
      if (buf.size() < kTagRecord + 1) in.next(buf);
      if (buf.empty() || buf[0] == '\0') break;
      // A record without a NUL is a name of its whole 200 bytes.
      if (buf.compare(0, 2, "Z_") != 0)
        S.TAGLIST[++n] = buf.substr(0, std::min(buf.find('\0'), kTagRecord));
      buf.erase(0, std::min(buf.size(), kTagRecord));
    }
  }
  // A read error in the middle of the list discards the names already taken, so no partial list is
  // left behind.
  if (in.failed()) {
    ERRMSG("Unable to load style sheet.~");
    S.TAGLIST.fill({});
    return 0;
  }
  std::sort(S.TAGLIST.begin(), S.TAGLIST.begin() + n, byteLess);
  return 0;
}

int TAGFIND(const VxState& S, std::string_view tag) {
  if (tag.empty()) return 1;
  for (int i = 1; i <= kMaxTags; ++i)
    if (S.TAGLIST[i] == tag) return i;
  return 0;
}

bool TAGCHECK(VxState& S) {
  bool reset = false;
  for (int w = 1; w <= kWindows; ++w) {
    for (int n = 1; n <= std::min<int>(S.ELEMCNT[w], kMaxElem); ++n) {
      std::string& e = S.ELEM(w, n);
      const int nameLen = std::max<int>(0, getI16(e, 4)), fmtLen = std::max<int>(0, getI16(e, 12));
      // The record is 20 fixed bytes, then name, format and tag: with lengths 8 and 7 the tag
      // starts at offset 35. The clamps keep a negative or oversized length inside the record.
      const size_t body = std::min(e.size(), static_cast<size_t>(20 + nameLen + fmtLen));
      const int tagLen = std::max<int>(0, getI16(e, 18));
      const std::string tag =
          e.substr(body, std::min(e.size() - body, static_cast<size_t>(tagLen)));
      if (TAGFIND(S, tag) != 0) continue;
      // Cutting here drops the old tag, and the length at offset 18 must match the 9 characters
      // put in its place.
      e.resize(body);
      e += "Body Text";
      putI16(e, 18, 9);
      reset = true;
    }
  }
  return reset;
}

bool PICKSTYLE(VxState& S) {
  S.PICKLIST.fill({});
  std::string area;
  if (FINDFIRST(0, area, S.STYLEDIR + "*.sty") != 0) {
    ERRMSG("No style sheets were found in specified directory:~~  " + S.STYLEDIR + "*.STY~");
    return false;
  }
  int n = 0;
  do {
    // The name of the found file starts at offset 30 of the search area and ends at a NUL.
    const std::string name = area.substr(30);
    S.PICKLIST[++n] = name.substr(0, name.find('\0'));
  } while (n < kPickLen && FINDNEXT(area) == 0);
  std::sort(S.PICKLIST.begin(), S.PICKLIST.begin() + n, byteLess);
  PROMPT(25, 1, "Please select style sheet|Esc=Cancel");
  std::string state = "!";
  const int chosen = BOUNCE(5, 10, 8, kMessageStyle, "Style Sheets", Items(S.PICKLIST),
                            vxtopic::Lists, state, S.STYLE);
  bool reset = false;
  // Choice 0 leaves STYLE, TAGLIST and DIRTY as they were.
  if (chosen != 0) {
    S.DIRTY = -1;
    S.STYLE = S.PICKLIST[chosen];
    STYLELOAD(S);
    reset = TAGCHECK(S);
    if (reset)
      ERRMSG(
          "Warning:~~  The style sheet you just loaded does not contain some paragraph~  tags "
          "which were in use. These have been reset to 'Body Text'.~");
  }
  S.PICKLIST.fill({});
  return reset;
}

}  // namespace orv
