/*
 * Joins a further data file to the current window group: the user picks a file, a key field
 * already in the group, and an index of the new file as long as that field. The steps are nested
 * loops: run picks the file, keyStep the field, indexStep the index and the verdict, and Esc in
 * one returns to the one before. IDXLIST builds the index list from FILE.DDF, INDEX.DDF and
 * FIELD.DDF. The group is not changed until save, which loads the file and then attaches the join
 * rule.
 */
#include "overlay2/joins.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/pad.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/file_slots.h"
#include "recman/btrv.h"
#include "editor-shared/help_topics.h"
#include "runtime/screen.h"
#include "screen/color_schemes.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/picture.h"
#include "screen/prompt_lines.h"
#include "screen/shortlist.h"

namespace orv {
namespace {

constexpr int kBoxRow = 3, kBoxCol = 3, kFileLen = 20;
// The frame has eight free rows for names, screen rows 14 to 21; a ninth would overwrite the
// border.
constexpr int kShownFiles = 8;

// The dialog; the file, the key field, the index and the group's title are put in.
constexpr std::string_view kPicture[] = {
    "╔════════════════════════════════╡ Join file ╞═════════════════════════════╗",
    "║                                                                          ║",
    "║  New file name to join:                                                  ║",
    "║                                                                          ║",
    "║  Data field to use as key:                                               ║",
    "║                                                                          ║",
    "║  Key index into new file:                                                ║",
    "║                                                                          ║",
    "╟┬────────────────────────────────────────────────────────────────────────┬╢",
    "║│                                                                        │║",
    "║├────────────────────────────────────────────────────────────────────────┤║",
    "║│                                                                        │║",
    "║│                                                                        │║",
    "║│                                                                        │║",
    "║│                                                                        │║",
    "║│                                                                        │║",
    "║│                                                                        │║",
    "║│                                                                        │║",
    "║│                                                                        │║",
    "╠╧════════════════════════════════════════════════════════════════════════╧╣",
    "║                                                                          ║",
    "╚══════════════════════════════════════════════════════════════════════════╝",
};

// A field name as an index text shows it: cut before its first ",".
std::string segmentName(std::string_view name) {
  // Without a comma find returns npos and the whole name is kept; "DATE,X" becomes "DATE".
  return std::string(name.substr(0, name.find(',')));
}

// One field of an index. In the table below the first subscript is the key number and the second
// the segment's place in the key; an empty optional marks a place for which nothing was read.
struct Segment {
  int size = 0;
  std::string name;
};
using SegmentTable = std::array<std::array<std::optional<Segment>, kMaxSegments>, kMaxKeys>;

class Dialog {
 public:
  explicit Dialog(VxState& S) : S_(S), g_(S.CURGRP == 2 ? 2 : 1) {}

  void run() {
    // PICKLIST is part of the shared block and may still hold another list, so it is emptied
    // before DDFLIST runs; a non-zero result ends the dialog before anything is drawn.
    S_.PICKLIST.fill({});
    if (DDFLIST(S_) != 0) return;
    for (;;) {
      // Step 2, also after Esc on the key field.
      if (S_.WGNFILE[g_] >= kMaxFiles) {
        ERRMSG("The maximum 5 files are already joined.~");
        return;
      }
      file_.clear(), keyField_.clear(), keyText_.clear();
      fileState_.clear();
      draw();
      if (S_.WGNFILE[g_] == 0) {
        ERRMSG(
            "No main files have been selected yet.~~You must select at least one main file~"
            "before you can join another file.~");
        return;
      }
      PROMPT(kBoxRow, kBoxCol, "Please select file you wish to join to active files|Esc=Cancel");
      const int f = BOUNCE(4, 50, 14, kMessageStyle, "Data Files", Items(S_.PICKLIST),
                           vxtopic::JoinFile, fileState_, lastFile_);
      if (f == 0) return;
      // PICKLIST is read at f itself, so the first item is element 1. The dialog gets the trimmed
      // name, while lastFile_ keeps the entry as listed for the next opening of the list.
      file_ = rtrim(S_.PICKLIST[f]);
      lastFile_ = S_.PICKLIST[f];
      draw();
      if (!keyStep()) return;
    }
  }

 private:
  void draw() const {
    SETCLR(clr::Menu);
    const std::string title = g_ == 1 ? "Header/Footer" : "Line-item";
    Picture(kPicture)
        .put(3, 30, PADR(file_, kFileLen))
        .put(5, 30, PADR(keyField_, kFileLen))
        .put(7, 30, PADR(keyText_, kKeyTextLen))
        .put(10, 4, PADR(title + " active files:", 30))
        .draw(kBoxRow, kBoxCol);
    // Printed after the picture, which would otherwise cover the names.
    for (int n = 1; n <= std::min<int>(S_.WGNFILE[g_], kShownFiles) && n <= kMaxFiles; ++n)
      PRINTAT(13 + n, 6, PADR(S_.WGFILE(g_, n), kFileLen));
  }

  // Steps 4 to 7. False when the dialog ends, true for a new start (Esc on the key field).
  bool keyStep() {
    for (;;) {
      PROMPT(kBoxRow, kBoxCol, "Please select existing data field to use as key|Esc=Back up");
      std::string state = "!";
      // The span below starts at entry 1, so pick n is entry n. The clamp keeps a stray count
      // inside the table, and the span relies on a group's entries lying side by side in memory.
      const int count = std::clamp<int>(S_.WGNFLD[g_], 0, kMaxFields);
      const int n =
          BOUNCE(4, 50, 14, kMessageStyle, "Data Fields",
                 Items(std::span<const std::string>(&S_.WGFLD(g_, 1), static_cast<size_t>(count))),
                 vxtopic::KeyField, state, "");
      if (n == 0) return true;
      const std::string& desc = S_.WGDESC(g_, n);
      // The size is tested first because substr throws when its start lies beyond the end of a
      // short descriptor.
      if (desc.size() >= 14 && desc.substr(12, 2) == "CV") {
        ERRMSG(
            "You may not use a vertically combined field as a key.~Please select another data "
            "field.~");
        continue;
      }
      // The index must match this length: for a 10-byte field IDXLIST lists the indexes whose
      // segments add up to 10.
      const int keySize = getI16(desc, 9);
      keyField_ = rtrim(S_.WGFLD(g_, n));
      keyText_.clear();
      draw();
      switch (indexStep(keySize)) {
        case Back:
          continue;
        case Done:
          return false;
      }
    }
  }

  // Back asks for another key field; Done ends the whole dialog, whether the join was saved or
  // cancelled.
  enum Outcome { Back, Done };

  // Steps 5 to 7 for the chosen key field.
  Outcome indexStep(int keySize) {
    for (;;) {
      std::vector<IndexEntry> list;
      // The result is not looked at, since any failure leaves the list empty and so leads to the
      // message below.
      IDXLIST(S_.BT, file_, keySize, list);
      if (list.empty()) {
        ERRMSG(
            "No index fields were found in the selected file which match~the length of the data "
            "field you selected. Please select~another field or file.~");
        return Back;
      }
      PROMPT(kBoxRow, kBoxCol, "Please select key index into new file|Esc=Back up");
      std::vector<std::string> texts;
      for (const IndexEntry& e : list) texts.push_back(e.text);
      std::string state = "!";
      const int k = BOUNCE(4, 4, 5, kMessageStyle, "Key Index into " + rtrim(file_.substr(0, 8)),
                           Items(std::span(std::as_const(texts))), vxtopic::KeyIndex, state, "");
      if (k == 0) return Back;
      // The key number is taken from the entry and not from the pick, because indexes of another
      // length are left out and the two can differ.
      const IndexEntry& chosen = list[static_cast<size_t>(k - 1)];
      keyText_ = chosen.text;
      draw();
      PROMPT(kBoxRow, kBoxCol, "Esc=Back up");
      const int pick = BOUNCEL(13, 28, kMessageStyle, "", "Save new joined file,Cancel joined file",
                               vxtopic::SaveJoin, "");
      // Esc reads the indexes again and repeats the question; cancelling goes on to Done with the
      // group unchanged.
      if (pick == 0) continue;
      if (pick == 1) save(chosen.keyNo);
      return Done;
    }
  }

  void save(int keyNo) {
    S_.DIRTY = -1;
    // The count alone shows whether DDFLOAD added the file: going from 2 to 3 means the join goes
    // into WGMARK(g_, 3).
    const int before = S_.WGNFILE[g_];
    DDFLOAD(S_, file_, g_);
    // The join belongs to the file just added; when none was added there is nothing to mark.
    if (S_.WGNFILE[g_] > before)
      S_.WGMARK(g_, S_.WGNFILE[g_]) = JOINDEF(keyNo, file_, keyField_, keyText_);
  }

  VxState& S_;
  const int g_;
  std::string file_, keyField_, keyText_;
  std::string fileState_, lastFile_;
};

}  // namespace

// Works in slots 1 and 2 of bt, so the caller must not need files open there. Whatever is opened
// here is closed again on each way out.
int IDXLIST(BtSlotTable& bt, std::string_view name, int keySize, std::vector<IndexEntry>& list) {
  list.clear();
  Status st = BTOPEN(bt, 1, 0, "FILE.DDF", "");
  if (st != Status::Ok) return statusNumber(st);
  BTSETKEY(bt, 1, 1);
  // The name is padded to the full 20 characters because the lookup is for an exact key.
  if (BTGETEQ(bt, 1, PADR(name, kFileLen), Lock::None) != Status::Ok) {
    ERRMSG("Unable to find file:~~  " + std::string(name) + "~");
    (void)BTCLOSE(bt, 1);
    return -1;
  }
  // Taken before the close, because slot 1 is used again for INDEX.DDF.
  const int16_t fileId = getI16(bt.BTDATA[1], kDdfFileId);
  (void)BTCLOSE(bt, 1);

  st = BTOPEN(bt, 1, 0, "INDEX.DDF", "");
  if (st != Status::Ok) return statusNumber(st);
  if (BTOPEN(bt, 2, 0, "FIELD.DDF", "") != Status::Ok) {
    (void)BTCLOSE(bt, 1);
    return -1;
  }
  auto table = std::make_unique<SegmentTable>();
  BTSETKEY(bt, 1, 0);
  BTSETKEY(bt, 2, 0);
  // The segments and their fields read in batches, let go before a message waits for a key.
  std::optional<HeldReads> held(std::in_place);
  // Starts at the file's first segment and walks on in key order; the first record with another
  // file id ends the run, as key 0 keeps the segments of one file together.
  for (st = BTGETEQ(bt, 1, mki(fileId), Lock::None); st == Status::Ok;
       st = BTGETNEXT(bt, 1, Lock::None)) {
    const std::string seg = bt.BTDATA[1];
    if (getI16(seg, kDdfIndexFile) != fileId) break;
    // The two id bytes go from the index record into the FIELD.DDF lookup as they stand, without
    // conversion.
    if (BTGETEQ(bt, 2, seg.substr(kDdfIndexField, 2), Lock::None) != Status::Ok) {
      held.reset();
      ERRMSG("Unable to load index field name~");
      (void)BTCLOSE(bt, 1);
      (void)BTCLOSE(bt, 2);
      return -1;
    }
    const int key = getI16(seg, kDdfIndexKey), part = getI16(seg, kDdfIndexSegment);
    // Numbers outside the table are skipped before they serve as subscripts.
    if (key < 0 || key >= kMaxKeys || part < 0 || part >= kMaxSegments) continue;
    const std::string& field = bt.BTDATA[2];
    (*table)[key][part] =
        Segment{getI16(field, kDdfFieldSize), rtrim(getText(field, kDdfFieldName))};
  }
  (void)BTCLOSE(bt, 1);
  (void)BTCLOSE(bt, 2);

  // With keys 0, 1 and 3 in the table the list ends after key 1.
  for (int key = 0; key < kMaxKeys && (*table)[key][0]; ++key) {
    std::string text;
    int total = 0;
    // Segments CUSTNO of 6 bytes and DATE of 4 give "[CUSTNO]+[DATE]" and a total of 10. An empty
    // place among them is passed over.
    for (const auto& s : (*table)[key]) {
      if (!s) continue;
      text += (text.empty() ? "[" : "+[") + segmentName(s->name) + "]";
      total += s->size;
    }
    if (keySize != 0 && keySize != total) continue;
    // 37 characters and three dots make 40, the full width; the total is not affected by the cut.
    if (static_cast<int>(text.size()) > kKeyTextLen) text = text.substr(0, 37) + "...";
    list.push_back({text, total, key});
  }
  return 0;
}

void JOINDLG(VxState& S) {
  Dialog(S).run();
}

}  // namespace orv
