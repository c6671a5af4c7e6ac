/*
 * Runs the invoice screens as nested loops: the list of invoices leads to a header form, then to a
 * list of lines with a form for each, and only then to the store. Everything typed stays in an
 * inv::Invoice in memory until edit hands it to files_.store, so leaving earlier drops it. Billing
 * a job joins the same path after its issues have become lines. The totals shown are worked out on
 * copies, and the printing marks that guard change and delete are reloaded each time the list is
 * drawn.
 */
#include "arentry/invoice_screen.h"

#include <map>
#include <span>

#include "base/bytes.h"
#include "base/number_mask.h"
#include "base/pad.h"
#include "invoice/billing.h"
#include "invoice/invoice_calc.h"
#include "invoice/invoice_defaults.h"
#include "invoice/invoice_records.h"
#include "invoice/invoice_store.h"
#include "invoice/print_history.h"
#include "recscreen/record_form.h"
#include "recscreen/record_picker.h"
#include "recscreen/scheme_colors.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "runtime/stdscreen.h"
#include "runtime/system.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/shortlist.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

constexpr std::string_view kTitle = "JOB-COST INVOICES";
constexpr Topic kInvoicesTopic{58}, kHeaderTopic{59}, kLinesTopic{60}, kBillTopic{61};

// The result is as wide as the mask, 13 characters, so amounts line up in the lists: 1234.5 gives
// 1,234.50 after five blanks. The largest amount that fits is 9,999,999.99; from 10,000,000 on
// FMTNUM returns the mask itself in place of digits.
std::string amount(double v) {
  return FMTNUM(v, "-#,###,###.##");
}

// The fields of file named, in this order, with these labels.
std::vector<ScreenField> fieldsOf(Checker& checker, std::string_view file,
                                  std::initializer_list<std::pair<const char*, const char*>> order) {
  // The result follows the order asked for, not that of the record. A name that fieldIndex does
  // not find is passed over without an error, so a misspelt name shows up only as a field missing
  // from the form.
  std::vector<ScreenField> all = screenFields(checker, file), out;
  for (const auto& [name, label] : order)
    if (int i = fieldIndex(all, name); i >= 0) {
      out.push_back(all[static_cast<size_t>(i)]);
      out.back().label = label;
    }
  return out;
}

// Holds what the screens share: the checker, the invoice files, the defaults and the two form
// layouts, made once, and the printing marks, which run reloads. The invoice being worked on is
// not a member; it is passed from edit to the header and line forms by reference.
class InvoiceScreen {
 public:
  // The field lists decide what can be typed. The invoice number and the computed amounts are left
  // out of them, so the forms show the amounts only through their info hooks.
  InvoiceScreen() : checker_(Checker::ofThisInstallation()) {
    header_ = {std::string(kTitle), "ARJCHDR", "Invoice",
               fieldsOf(checker_, "ARJCHDR",
                        {{"customer_number", "CUSTOMER"}, {"job_number", "JOB"},
                         {"invoice_date", "INVOICE DATE"}, {"po_number", "PO NUMBER"},
                         {"ship_via", "SHIP VIA"}, {"fob", "FOB"}, {"tax_rate", "TAX RATE"},
                         {"bill_to_name", "BILL TO"}, {"bill_to_address_1", "ADDRESS"},
                         {"bill_to_address_2", "ADDRESS"}, {"bill_to_city", "CITY"},
                         {"bill_to_state", "STATE"}, {"bill_to_zip", "ZIP"},
                         {"terms_code", "TERMS"}, {"salesperson", "SALESPERSON"}}),
               {}, kHeaderTopic};
    line_ = {std::string(kTitle), "ARJCLIN", "Invoice line",
             fieldsOf(checker_, "ARJCLIN",
                      {{"item_number", "ITEM"}, {"quantity", "QUANTITY"},
                       {"unit_price", "UNIT PRICE"}, {"taxable", "TAXABLE Y/N"},
                       {"job_number", "JOB"}, {"cost_code", "COST CODE"},
                       {"description", "DESCRIPTION"}, {"unit", "UNIT"}}),
             {}, kLinesTopic};
  }
  int run();

 private:
  // Takes the invoice by value to have its own copy to change, while asRead keeps the state that
  // was read, for store to compare with.
  void edit(inv::Invoice invoice, const std::optional<inv::Invoice>& asRead);
  bool editHeader(inv::Invoice& invoice);
  // The lines until the user leaves them; true to store the invoice.
  bool editLines(inv::Invoice& invoice);
  bool editLine(inv::Invoice& invoice, std::string& line);
  void remove(const std::string& number);
  void billJob();
  bool askPrinted(const std::string& number, const char* what);
  std::string totalsText(inv::Invoice& invoice);

  Checker checker_;
  inv::InvoiceFiles files_;
  inv::Defaults defaults_;
  RecordScreen header_, line_;
  // Looked up by invoice number without trailing blanks; a number that is absent has not printed.
  std::map<std::string, inv::Printing> printed_;
};

// Completes a copy, so that showing the totals never changes the invoice being edited.
std::string InvoiceScreen::totalsText(inv::Invoice& invoice) {
  inv::Invoice copy = invoice;
  // Only the copy gets the number 0. The real header must keep its blank number, for that is how
  // editLines tells a new invoice.
  if (rtrim(getText(copy.header, inv::kHdrNumber)).empty()) putText(copy.header, inv::kHdrNumber, "0");
  files_.complete(copy);
  const inv::Totals t = inv::storedTotals(copy.header);
  // Every amount through the one mask, the amount due too (it is kept as text).
  auto shown = [](inv::Cents c) {
    // Takes off the blanks the mask puts on the left. The min covers text with nothing but blanks,
    // where the search gives npos and substr would throw.
    std::string s = amount(inv::toDouble(c));
    return s.substr(std::min(s.find_first_not_of(' '), s.size()));
  };
  const std::vector<std::string> parts = {"SUBTOTAL " + shown(t.subtotal), "TAX " + shown(t.tax),
                                          "TOTAL " + shown(t.total),
                                          "RETAINAGE " + shown(t.retainage), "DUE " + shown(t.due)};
  // Joins the parts from index from on. Five parts have four gaps, so going from two blanks to one
  // saves four characters; starting at 1 drops the subtotal.
  auto joined = [&](size_t from, const char* gap) {
    std::string s;
    for (size_t i = from; i < parts.size(); ++i) s += (s.empty() ? "" : gap) + parts[i];
    return s;
  };
  // Large amounts close up the gaps, then leave out the subtotal (the total less the tax).
  for (const char* gap : {"  ", " "})
    if (std::string s = joined(0, gap); s.size() <= kInfoWidth) return s;
  return joined(1, " ");
}

bool InvoiceScreen::editHeader(inv::Invoice& invoice) {
  FormHooks h;
  // The customer whose defaults the header now holds. Both hooks below compare with it and update
  // it, so defaults are fetched once for each change, and passing through the field without
  // changing it leaves a bill-to address typed by hand alone.
  std::string customer = getText(invoice.header, inv::kHdrCustomer);
  h.left = [&](int field, std::string& rec) {
    if (header_.fields[static_cast<size_t>(field)].name != "customer_number") return;
    if (getText(rec, inv::kHdrCustomer) == customer) return;
    customer = getText(rec, inv::kHdrCustomer);
    (void)defaults_.fromCustomer(rec, true);
  };
  // Offers a list for the customer and job fields only; on others it beeps. The result tells the
  // form whether the record was filled in.
  h.pick = [&](int field, std::string& rec) -> bool {
    const std::string& name = header_.fields[static_cast<size_t>(field)].name;
    if (name != "customer_number" && name != "job_number") {
      BEEP();
      return false;
    }
    // One path serves both lists: jobs are read by key 1, limited to the customer now in the
    // header, and customers by key 0 with no limit.
    const bool job = name == "job_number";
    RecordFile target(job ? "JCJOB" : "ARCUST");
    // The jobs of the customer, by the job master's customer key.
    const PickedRecord p =
        pickRecord(checker_, target, job ? 1 : 0, job ? rtrim(getText(rec, inv::kHdrCustomer)) : "",
                   job ? "JOBS OF THE CUSTOMER" : "CUSTOMERS", kHeaderTopic);
    if (!p.chosen) return false;
    putText(rec, job ? inv::kHdrJob : inv::kHdrCustomer, target.keyOf(p.record, 0));
    // Updating customer here as well keeps the left hook from filling the defaults a second time
    // when the user then leaves the field.
    if (!job && getText(rec, inv::kHdrCustomer) != customer) {
      customer = getText(rec, inv::kHdrCustomer);
      (void)defaults_.fromCustomer(rec, true);
    }
    return true;
  };
  h.check = [&](const std::string& rec, std::vector<Problem>& problems) {
    // The number is not on this form and a new invoice has none yet, so a problem with it could
    // not be mended here and would only block the form.
    std::erase_if(problems, [](const Problem& p) { return p.field == "invoice_number"; });
    if (auto p = defaults_.otherCustomersJob(rec)) problems.push_back(*p);
  };
  h.info = [&](const std::string& rec) {
    // Puts the header as typed so far over the invoice's lines, so a new tax rate shows in the
    // totals before the form is saved.
    inv::Invoice shown = invoice;
    shown.header = rec;
    return totalsText(shown);
  };
  // Accepts without writing anything: saving this form only ends it with FormEnd::Saved, and the
  // record goes to the files later, from edit.
  h.save = [](std::string&) -> std::optional<Problem> { return std::nullopt; };
  return editRecord(checker_, header_, invoice.header, h) == FormEnd::Saved;
}

// Edits the caller's copy of a line and returns true when it is to be kept. The callers put the
// line into the invoice only then, so a cancelled form leaves the lines as they were.
bool InvoiceScreen::editLine(inv::Invoice& invoice, std::string& line) {
  FormHooks h;
  std::string item = getText(line, inv::kLinItem);
  h.left = [&](int field, std::string& rec) {
    if (line_.fields[static_cast<size_t>(field)].name != "item_number") return;
    if (getText(rec, inv::kLinItem) == item) return;
    item = getText(rec, inv::kLinItem);
    // Description and unit belong to the former item; they are blanked first so that none of its
    // text stays under the new item number.
    putText(rec, inv::kLinDesc, "");
    putText(rec, inv::kLinUnit, "");
    (void)defaults_.fromItem(rec, true, true);
  };
  h.check = [&](const std::string&, std::vector<Problem>& problems) {
    std::erase_if(problems, [](const Problem& p) { return p.field == "invoice_number"; });
  };
  h.info = [&](const std::string& rec) {
    // putLineAmounts writes into the record it is given, and the form's record is read-only here,
    // hence the copy.
    std::string l = rec;
    inv::putLineAmounts(l);
    return "EXTENSION " + amount(getF64(l, inv::kLinExt)) + "   COST " +
           amount(getF64(l, inv::kLinCostExt));
  };
  h.save = [](std::string&) -> std::optional<Problem> { return std::nullopt; };
  // Done before the form opens, so that what the line takes from the header is already in it when
  // editing starts.
  inv::Defaults::fromHeader(line, invoice.header);
  return editRecord(checker_, line_, line, h) == FormEnd::Saved;
}

// Each turn draws the screen and builds the list afresh, so the totals and extensions follow the
// last change. The loop ends only through the question asked on leaving the list.
bool InvoiceScreen::editLines(inv::Invoice& invoice) {
  for (;;) {
    TITLESCR(kTitle);
    PROMPTLN(0, kListKeys);
    COLORS(0, 7);
    PRINTAT(22, 2, PADR(totalsText(invoice), 78));
    std::vector<std::string> lines{"<Add a line>"};
    for (const std::string& l : invoice.lines) {
      // The extension is computed on a copy for display; the line in the invoice is left
      // untouched.
      std::string c = l;
      inv::putLineAmounts(c);
      lines.push_back(FMTNUM(getI16(l, inv::kLinLine), "###") + " " +
                      getText(l, inv::kLinItem).substr(0, 14) + " " +
                      FMTNUM(getF64(l, inv::kLinQty), "-###,###.##") + " " +
                      getText(l, inv::kLinUnit) + amount(getF64(l, inv::kLinPrice)) +
                      amount(getF64(c, inv::kLinExt)) + " " + getText(l, inv::kLinTaxable));
    }
    std::string state = "!";
    const std::string number = rtrim(getText(invoice.header, inv::kHdrNumber));
    const int n = BOUNCE(4, 0, 15, kMenuStyle,
                         "LINES OF INVOICE " + (number.empty() ? std::string("(NEW)") : number),
                         Items(std::span<const std::string>(lines)), kLinesTopic, state, "");
    if (n == 0) {
      // Only the first two answers leave the lines. Any other result, leaving the popup included,
      // goes back to the list, so a stray key loses no work.
      const int what =
          popupChoice(18, 24, kMessageStyle, "The invoice",
                      "Save the invoice,Cancel changes,Go on with the lines", kLinesTopic, "");
      if (what == 1) return true;
      if (what == 2) return false;
      continue;
    }
    if (n == 1) {
      std::string l = inv::blankLine();
      int last = 0;
      // One more than the highest number in use, not the count of lines: after 1, 2 and 4 comes 5,
      // where the count would give 4 a second time.
      for (const std::string& x : invoice.lines) last = std::max<int>(last, getI16(x, inv::kLinLine));
      putI16(l, inv::kLinLine, last + 1);
      if (editLine(invoice, l)) invoice.lines.push_back(l);
      continue;
    }
    // Choices count from 1 and the first is the adding entry, so choice 4 is lines[3] on the
    // screen and invoice.lines[2]. The reference must not be used after the erase below.
    std::string& l = invoice.lines[static_cast<size_t>(n - 2)];
    const int what = popupChoice(0, 0, kMessageStyle, lines[static_cast<size_t>(n - 1)],
                                 "Change,Delete", kLinesTopic, "");
    if (what == 1) {
      // The form works on a copy, which replaces the line only when saved.
      std::string c = l;
      if (editLine(invoice, c)) l = c;
    } else if (what == 2) {
      // Its mark goes with it when the invoice is stored: the issue is free again.
      invoice.lines.erase(invoice.lines.begin() + (n - 2));
    }
  }
}

// Header, lines, store, in that order, until the invoice is stored or given up. A refusal that
// names a field starts again at the header with everything typed still there.
void InvoiceScreen::edit(inv::Invoice invoice, const std::optional<inv::Invoice>& asRead) {
  for (;;) {
    if (!editHeader(invoice)) return;
    if (!editLines(invoice)) return;
    // An empty number and a null pointer tell store that this is a new invoice; otherwise it gets
    // the number replaced and the invoice as it was read.
    const std::string replacing = asRead ? rtrim(getText(asRead->header, inv::kHdrNumber)) : "";
    if (auto refused = files_.store(invoice, replacing, asRead ? &*asRead : nullptr)) {
      popupMessage(refused->what + "~");
      if (refused->field.empty()) return;  // changed at another station: read it again
      continue;
    }
    popupMessage("Invoice " + rtrim(getText(invoice.header, inv::kHdrNumber)) + " is stored.~");
    return;
  }
}

// True when the work may go on: at once for an invoice that has not printed, else only on the
// second answer. Leaving the popup counts as leaving the invoice alone. The word in what becomes
// part of a comma-separated menu, so it must hold no comma.
bool InvoiceScreen::askPrinted(const std::string& number, const char* what) {
  auto it = printed_.find(number);
  if (it == printed_.end()) return true;
  return popupChoice(18, 20, kMessageStyle,
                     "Invoice " + number + " printed " + inv::printedText(it->second),
                     std::string("Leave it as it is,") + what + " it all the same", kInvoicesTopic,
                     "") == 2;
}

// A printed invoice takes two questions, an unprinted one only the second. In both the first
// choice keeps the invoice.
void InvoiceScreen::remove(const std::string& number) {
  if (!askPrinted(number, "Delete")) return;
  if (popupChoice(18, 26, kMessageStyle, "Delete?", "Keep the invoice,Delete it", kInvoicesTopic,
                  "") != 2)
    return;
  if (auto refused = files_.remove(number)) popupMessage(refused->what + "~");
}

// Picks a job, then its issues, then the invoice to bill them to, and hands the result to edit.
// Leaving any of the three lists ends it with nothing stored.
void InvoiceScreen::billJob() {
  RecordFile jobs("JCJOB");
  const PickedRecord job = pickRecord(checker_, jobs, 0, "", "BILL WHICH JOB", kBillTopic);
  if (!job.chosen) return;
  // Kept at full width with its blanks, because the search for target invoices compares it byte
  // for byte with the header's job field.
  const std::string jobKey = getText(job.record, 0, inv::kJobKeyLen);
  std::vector<inv::PostedIssue> issues;
  // Caught here so that a failure returns to the list of invoices; further out it would end the
  // program.
  try {
    issues = inv::unbilledIssues(jobKey);
  } catch (const std::exception& e) {
    popupMessage(std::string(e.what()) + "~");
    return;
  }
  if (issues.empty()) {
    popupMessage("Job " + rtrim(jobKey) + " has no posted issues that are not billed.~");
    return;
  }
  // Picked one by one: Enter marks or unmarks an issue, the first line bills those marked.
  std::vector<bool> marked(issues.size(), true);
  // Choice 1 goes on with the marks as they stand; choice n turns the mark of issue n - 2, so
  // choice 2 is issues[0].
  for (;;) {
    std::vector<std::string> lines{"<Bill the issues marked *>"};
    for (size_t i = 0; i < issues.size(); ++i)
      lines.push_back((marked[i] ? "* " : "  ") + inv::issueLine(issues[i]));
    std::string state = "!";
    PROMPTLN(0, kListKeys);
    const int n = BOUNCE(4, 0, 15, kMenuStyle, "POSTED ISSUES OF JOB " + rtrim(jobKey),
                         Items(std::span<const std::string>(lines)), kBillTopic, state, "");
    if (n == 0) return;
    if (n == 1) break;
    marked[static_cast<size_t>(n - 2)] = !marked[static_cast<size_t>(n - 2)];
  }
  std::vector<inv::PostedIssue> chosen;
  for (size_t i = 0; i < issues.size(); ++i)
    if (marked[i]) chosen.push_back(issues[i]);
  if (chosen.empty()) return;
  // A new invoice, or one of the job's that has not printed.
  std::vector<std::string> targets{"<A new invoice>"}, numbers;
  std::string key, rec;
  // Walks all headers by key 0 for invoices of this job that have not printed. numbers and targets
  // grow together, with the new invoice ahead in targets, so choice 3 is numbers[1].
  for (Status st = files_.headers().read(Op::GetFirst, 0, key, rec); st == Status::Ok;
       st = files_.headers().read(Op::GetNext, 0, key, rec)) {
    const std::string n = rtrim(getText(rec, inv::kHdrNumber));
    if (getText(rec, inv::kHdrJob) == jobKey && !printed_.count(n)) {
      numbers.push_back(n);
      targets.push_back("Invoice " + n + " of " + getText(rec, inv::kHdrDate));
    }
  }
  std::string state = "!";
  const int t = BOUNCE(6, 10, 10, kMenuStyle, "BILL TO", Items(std::span<const std::string>(targets)),
                       kBillTopic, state, "");
  if (t == 0) return;
  inv::Invoice invoice;
  std::optional<inv::Invoice> asRead;
  if (t == 1) {
    // The tax rate starts at 0 and can be entered on the header form that edit opens next.
    if (std::string why = inv::newJobInvoice(jobKey, 0.0f, invoice); !why.empty()) {
      popupMessage(why + "~");
      return;
    }
  } else {
    // Read again in full, for the scan saw only headers. asRead stays without the lines billIssues
    // adds to invoice, so store still has the state before the change.
    asRead = files_.read(numbers[static_cast<size_t>(t - 2)]);
    if (!asRead) return;
    invoice = *asRead;
  }
  inv::billIssues(invoice, chosen, defaults_);
  edit(invoice, asRead);
}

// Loads the printing marks and the headers anew on each turn, so changes just made show in the
// list. Returns 0 when the user leaves the list, 1 when the marks cannot be read, since without
// them printed invoices could not be guarded.
int InvoiceScreen::run() {
  for (;;) {
    try {
      printed_ = inv::lastPrintings();
    } catch (const std::exception& e) {
      popupMessage(std::string(e.what()) + "~");
      return 1;
    }
    TITLESCR(kTitle);
    PROMPTLN(0, kListKeys);
    std::vector<std::string> lines{"<Enter a new invoice>", "<Bill a job's materials>"}, numbers;
    std::string key, rec;
    // key and rec carry the position from one read to the next. The list takes at most 5000
    // invoices.
    for (Status st = files_.headers().read(Op::GetFirst, 0, key, rec);
         st == Status::Ok && numbers.size() < 5000; st = files_.headers().read(Op::GetNext, 0, key, rec)) {
      const std::string n = rtrim(getText(rec, inv::kHdrNumber));
      auto p = printed_.find(n);
      numbers.push_back(n);
      lines.push_back(getText(rec, inv::kHdrNumber) + " " + getText(rec, inv::kHdrDate) + " " +
                      getText(rec, inv::kHdrCustomer) + amount(getF64(rec, inv::kHdrTotal)) + "  " +
                      (p == printed_.end() ? std::string("NOT PRINTED") : "PRINTED " + inv::printedText(p->second)));
    }
    std::string state = "!";
    const int n = BOUNCE(4, 0, 15, kMenuStyle, "INVOICES", Items(std::span<const std::string>(lines)),
                         kInvoicesTopic, state, "");
    if (n == 0) return 0;
    if (n == 1) {
      inv::Invoice invoice{inv::blankHeader(), {}, {}};
      // Today's date by local time as six digits; with the closing zero strftime needs 7 of the 8
      // bytes.
      putText(invoice.header, inv::kHdrDate, [] {
        const std::time_t t = std::time(nullptr);
        char d[8];
        std::strftime(d, sizeof d, "%m%d%y", std::localtime(&t));
        return std::string(d);
      }());
      edit(invoice, std::nullopt);
      continue;
    }
    if (n == 2) {
      billJob();
      continue;
    }
    // Two fixed entries come before the invoices, so choice 5 is lines[4] and numbers[2].
    const std::string& number = numbers[static_cast<size_t>(n - 3)];
    const int what = popupChoice(0, 0, kMessageStyle, lines[static_cast<size_t>(n - 1)],
                                 "Change,Delete", kInvoicesTopic, "");
    if (what == 1 && askPrinted(number, "Change")) {
      // Read at this moment, not taken from the list. One copy is edited, the other kept for
      // store; an invoice no longer found brings back the list.
      std::optional<inv::Invoice> asRead = files_.read(number);
      if (asRead) edit(*asRead, asRead);
    }
    if (what == 2) remove(number);
  }
}

}  // namespace

// Exceptions from building or running the screens are shown while the screen is still up, and the
// code then goes on to clear it and call RTDONE. A new early return must not skip that ending.
int INVOICEENTRY() {
  RTINIT();
  registerProgramHelp();
  int status = 0;
  try {
    InvoiceScreen s;
    status = s.run();
  } catch (const std::exception& e) {
    popupMessage(std::string(e.what()) + "~");
    status = 1;
  }
  COLORS(7, 0);
  for (int r = 1; r <= kRows; ++r) PRINTAT(r, 1, std::string(kCols, ' '));
  RTDONE();
  return status;
}

}  // namespace orv
