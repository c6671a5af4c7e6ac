#include "editor/form_preview.h"

#include <fstream>
#include <vector>

#include "base/bytes.h"
#include "base/pad.h"
#include "base/temp_files.h"
#include "editor-shared/file_slots.h"
#include "editor-shared/help_topics.h"
#include "editor-shared/page_stream.h"
#include "forms/dictionary.h"
#include "forms/fields.h"
#include "forms/form_image.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/prompt_lines.h"

namespace orv {
namespace {

constexpr int kHeaderSlot = 2;

// The invoices on file: their numbers, and the lines the list shows (number and customer).
struct Invoices {
  std::vector<std::string> numbers, shown;
};

// The records of the header windows' first data file in key order, numbered by the first segment
// of its first key as the printer numbers them; nullopt when the file cannot be read (said).
std::optional<Invoices> invoicesOf(const VxState& S) {
  if (S.WGNFILE[1] == 0) {
    ERRMSG("The header windows have no data file:~there are no invoices to preview with.~");
    return std::nullopt;
  }
  BtSlotTable bt;
  const std::string file = rtrim(S.WGFILE(1, 1));
  const DictFile info = DDFINFO(bt, file, 0);
  if (info.status != 0 || info.location.empty() || info.key.empty()) {
    ERRMSG("The file " + file + " is not in the data dictionary.~");
    return std::nullopt;
  }
  if (BTOPEN(bt, kHeaderSlot, -2, info.location, "") != Status::Ok) return std::nullopt;
  // The customer of each invoice, when the header file has that field.
  std::optional<FieldDesc> customer;
  for (int n = 1; n <= S.WGNFLD[1] && !customer; ++n) {
    const FieldDesc d = parseDesc(S.WGDESC(1, n));
    if (rtrim(S.WGFLD(1, n)) == "CUSTOMER NUMBER" && d.kind == 'X' && d.file == 1) customer = d;
  }
  const DictKeySegment& key = info.key.front();
  Invoices out;
  for (Status st = BTGETFIRST(bt, kHeaderSlot, Lock::None); st == Status::Ok;
       st = BTGETNEXT(bt, kHeaderSlot, Lock::None)) {
    const std::string& rec = bt.BTDATA[kHeaderSlot];
    const std::string number =
        rtrim(getText(rec, static_cast<size_t>(key.offset), static_cast<size_t>(key.size)));
    std::string line = PADR(number, std::max(key.size, 8));
    if (customer)
      line += "  " + rtrim(getText(rec, static_cast<size_t>(customer->offset),
                                   static_cast<size_t>(customer->size)));
    out.numbers.push_back(number);
    out.shown.push_back(line);
  }
  (void)BTCLOSE(bt, kHeaderSlot);
  return out;
}

// The form as it would be saved now: the page in the block, the other page as stored;
// nullopt when the stored one cannot be read (said).
std::optional<FormImage> imageOf(const VxState& S) {
  FormImage image;
  image.name = rtrim(S.FORMNAME);
  if (S.FORMID != 0) {
    BtSlotTable bt;
    const Streams stored = READFORM(bt, formFilesOf(S), S.FORMID);
    if (stored.result.outcome != Stored::Done) {
      ERRMSG("Unable to read page" + std::string(S.PAGE == 2 ? " 1" : " 2") + " of Form " +
             image.name + ".~");
      return std::nullopt;
    }
    image.one = stored.one, image.two = stored.two;
  }
  (S.PAGE == 2 ? image.two : image.one) = PAGESTREAM(S);
  return image;
}

// The image in a file of dir; false when it could not be written whole.
bool writeImage(const std::string& path, const FormImage& image) {
  std::ofstream out(path, std::ios::binary);
  out << formImageBytes(image);
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

EditResult FORMPREVIEW(VxState& S) {
  const std::string screen = SCRSAVE();
  const std::optional<Invoices> invoices = invoicesOf(S);
  if (!invoices) return std::nullopt;
  if (invoices->numbers.empty()) {
    ERRMSG("There are no invoices on file to preview the form with.~");
    return std::nullopt;
  }
  PROMPT(25, 1, "Please select the invoice to preview the form with|Esc=Cancel");
  std::string state = "!";
  const int k =
      BOUNCE(4, 10, 14, kMessageStyle, "Preview with Invoice",
             Items(std::span<const std::string>(invoices->shown)), vxtopic::Preview, state, "");
  if (k == 0) return std::nullopt;
  const std::optional<FormImage> image = imageOf(S);
  if (!image) return std::nullopt;
  const TempDirectory dir("vxedit.");  // private, so the form image is the user's alone
  const std::string path = dir.path() + "/FORM";
  if (dir.path().empty() || !writeImage(path, *image)) {
    ERRMSG("No room for the preview of the form.~");
    return std::nullopt;
  }
  const std::string number = invoices->numbers[static_cast<size_t>(k - 1)];
  // Each value joined to its option, so that none is taken for an option of its own.
  const std::string why = RUNPROG(
      "VXPRINT", {"--preview", "--form-file=" + path, "--from=" + number, "--to=" + number});
  SCRREST(screen);
  if (!why.empty()) ERRMSG(why + "~");
  return std::nullopt;
}

}  // namespace orv
