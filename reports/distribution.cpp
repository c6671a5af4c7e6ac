// Distribution by account: the posting's distribution lines summed by account within the dates
// asked for, debits and credits apart, with the total of each and their difference, which is
// zero when the lines balance: what the bookkeeper enters in the general ledger.
#include <cmath>

#include "base/bytes.h"
#include "output/report_page.h"
#include "postdata/postrec.h"
#include "reports/recfile.h"
#include "reports/report.h"

namespace orv {
namespace {

constexpr int kDistFile = 1;
constexpr size_t kRefCol = 24, kDebitCol = 72, kCreditCol = 90, kNetCol = 108;

// The account as the recap shows it: its two halves of four characters; an account whose second
// half is blank is its first half alone, with no dash left hanging.
std::string accountText(std::string_view a) {
  std::string s(a);
  s.resize(8, ' ');
  if (rtrim(s.substr(4)).empty()) return s.substr(0, 4);
  return s.substr(0, 4) + "-" + s.substr(4, 4);
}

std::string figures(size_t col, std::string_view label, double debits, double credits, bool net) {
  std::string t(132, ' ');
  place(t, col, label);
  place(t, kDebitCol, amountText(debits));
  place(t, kCreditCol, amountText(credits));
  if (net) place(t, kNetCol, amountText(debits - credits));
  return rtrim(t);
}

class Distribution : public Report {
 public:
  Distribution() : dist_(kDistFile) {}

  Refusal open(const ReportContext& ctx, const Selection& sel) override {
    sel_ = sel;
    const std::string path = ctx.path("IVJCDIST");
    if (Status st = dist_.open(path); st != Status::Ok)
      return {cannotRead(ctx, "the distribution lines", path, statusNumber(st))};
    return {};
  }

  bool run(ReportSink& out, const Progress& progress) override {
    std::string h(132, ' ');
    place(h, 1, "ACCOUNT");
    if (sel_.detail) place(h, 12, "DATE"), place(h, kRefCol, "REFERENCE");
    place(h, kDebitCol + 9, "DEBITS"), place(h, kCreditCol + 8, "CREDITS");
    place(h, kNetCol + 10, "NET");
    out.begin("DISTRIBUTION BY ACCOUNT", h,
              sel_.detail
                  ? std::vector<std::string>{"account", "date", "reference", "debit", "credit"}
                  : std::vector<std::string>{"account", "debits", "credits", "net"});
    size_t done = 0;
    for (Status st = dist_.first(); st == Status::Ok && !out.failed(); st = dist_.next()) {
      if (++done % 1000 == 0 && progress) progress(done, dist_.records());
      const std::string& r = dist_.rec();
      const std::string date = getText(r, kDistDate);
      if (!inDates(sel_, date)) continue;
      const std::string account = getText(r, kDistAccount);
      if (account != account_) startAccount(out, account);
      // The posting writes a credit as a positive amount and a debit as a negative one.
      const double amount = getF64(r, kDistAmount);
      const double debit = amount < 0 ? -amount : 0, credit = amount > 0 ? amount : 0;
      debits_ += debit, credits_ += credit;
      if (sel_.detail) {
        std::string t(132, ' ');
        place(t, 3, recapDate(date)), place(t, kRefCol, getText(r, kDistRef));
        place(t, amount < 0 ? kDebitCol : kCreditCol, amountText(amount < 0 ? debit : credit));
        out.detail(rtrim(t), [&] {
          return Cells{rtrim(account), date, rtrim(getText(r, kDistRef)), csvNumber(debit),
                       csvNumber(credit)};
        });
      }
    }
    if (progress) progress(done, dist_.records());
    endAccount(out);
    out.line("");
    out.line(figures(1, "TOTAL", totalDebits_, totalCredits_, false));
    std::string diff(132, ' ');
    place(diff, 1, "DIFFERENCE");
    place(diff, kNetCol, amountText(totalDebits_ - totalCredits_));
    if (std::fabs(totalDebits_ - totalCredits_) >= 0.005)
      place(diff, 1, "DIFFERENCE *** OUT OF BALANCE");
    out.line(rtrim(diff));
    return false;
  }

 private:
  void startAccount(ReportSink& out, const std::string& account) {
    endAccount(out);
    account_ = account;
    if (sel_.detail) out.line(accountText(account));
  }
  void endAccount(ReportSink& out) {
    if (account_.empty()) return;
    const std::string label =
        sel_.detail ? "  TOTAL " + accountText(account_) : accountText(account_);
    const std::string text = figures(1, label, debits_, credits_, true);
    if (sel_.detail)
      out.line(text);
    else
      out.detail(text, [&] {
        return Cells{rtrim(account_), csvNumber(debits_), csvNumber(credits_),
                     csvNumber(debits_ - credits_)};
      });
    totalDebits_ += debits_, totalCredits_ += credits_;
    debits_ = credits_ = 0;
    account_.clear();
  }

  RecFile dist_;
  Selection sel_;
  std::string account_;
  double debits_ = 0, credits_ = 0, totalDebits_ = 0, totalCredits_ = 0;
};

}  // namespace

std::unique_ptr<Report> makeDistribution() {
  return std::make_unique<Distribution>();
}

}  // namespace orv
