/*
 * Reads the dictionary files through the slot layer and fills tables of the shared state block
 * from them. DDFLOAD appends one file and its fields to a group, then looks whether the line items
 * hold a field that can be totalled. It only sets CANTOTAL; clearing the flag is left to the form
 * reset. DDFLIST walks FILE.DDF itself and closes the slot before it returns.
 */
#include "editor-shared/dictionary.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/bytes.h"
#include "base/pad.h"
#include "editor-shared/file_slots.h"
#include "runtime/screen.h"
#include "screen/message_box.h"

namespace orv {
namespace {

constexpr int kSlot = 1;

}  // namespace

bool totallable(std::string_view desc, std::string_view name) {
  // A descriptor of six bytes or fewer has no type byte, and -1 matches none of the types.
  int type = desc.size() > 6 ? static_cast<unsigned char>(desc[6]) : -1;
  return type == 1 || type == 8 || type == 9 || (desc.size() > 12 && desc[12] == 'F') ||
         name.find('~') != std::string_view::npos;
}

int DDFLOAD(VxState& S, std::string_view name, int g) {
  const DictFields file = DDFFIELDS(S.BT, name, S.WGNFILE[g] + 1);
  if (!file.unopened.empty()) OPENFAILED(file.unopened, file.status);
  if (file.status == -1)
    ERRMSG("Unable to find file:~~  " + std::string(name) + "~~  Please join the file again.~");
  if (file.name.empty()) return file.status;
  // The tables hold 5 files a group; a join checks that before it comes here.
  if (S.WGNFILE[g] >= kMaxFiles) return -1;
  // The file is counted before its field status is looked at, so one whose FIELD.DDF failed stays
  // in the group without fields.
  S.WGFILE(g, ++S.WGNFILE[g]) = file.name;
  if (file.status != 0) return file.status;  // FIELD.DDF could not be opened
  for (const FieldEntry& f : file.fields) {
    if (S.WGNFLD[g] >= kMaxFields) {
      ERRMSG("Maximum of 250 fields for this window~exceeded. Some field names not loaded.~");
      break;
    }
    const int n = ++S.WGNFLD[g];
    S.WGFLD(g, n) = f.name;
    S.WGDESC(g, n) = f.desc;
  }
  // Group 2 is searched whichever group was loaded, and one field that can be totalled is enough.
  for (int n = 1; n <= S.WGNFLD[2]; ++n) {
    if (totallable(S.WGDESC(2, n), S.WGFLD(2, n))) {
      S.CANTOTAL = -1;
      break;
    }
  }
  return 0;
}

int DDFLIST(VxState& S) {
  Status st = BTOPEN(S.BT, kSlot, 0, "FILE.DDF", "");
  if (st != Status::Ok) return statusNumber(st);
  BTSETKEY(S.BT, kSlot, 1);
  st = BTGETFIRST(S.BT, kSlot, Lock::None);
  if (st != Status::Ok) {
    ERRMSG("There are no files listed in FILE.DDF~");
    (void)BTCLOSE(S.BT, kSlot);
    return -1;
  }
  for (int n = 1; st == Status::Ok && n <= kPickLen; ++n) {
    std::string name = getText(S.BT.BTDATA[kSlot], kDdfFileName);
    // Stopping at the first such name relies on key 1 delivering the names in order.
    if (name.starts_with("X$")) break;
    S.PICKLIST[n] = name;
    st = BTGETNEXT(S.BT, kSlot, Lock::None);
  }
  (void)BTCLOSE(S.BT, kSlot);
  return 0;
}

std::string typeName(int type, int size) {
  if (type == 0) return "STRING (length = " + std::to_string(size) + ")";
  if (type == 1) return "INTEGER";
  if (type == 9 && size == 4) return "SINGLE PRECISION";
  if (type == 9 && size == 8) return "DOUBLE PRECISION";
  return "UNSUPPORTED";
}

}  // namespace orv
