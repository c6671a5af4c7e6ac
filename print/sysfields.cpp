/*
 * Supplies the text behind the "@" fields of a form. open must run first: it loads the company
 * names, the terms texts and the job-key levels into members, and value later answers from those
 * and from the records it is given. A terms or job file that cannot be read leaves its members
 * empty, and the fields that depend on it print blank.
 */
#include "print/sysfields.h"

#include <cmath>

#include "base/bytes.h"
#include "forms/dictionary.h"
#include "runtime/installtable.h"
#include "runtime/system.h"

namespace orv::print {
namespace {

constexpr std::string_view kTermsFile = "ARTERMS -TERMS CODES";

// The job-key level a name's "@L2", "@L3" or "@L4" stands for.
int levelOf(std::string_view name) {
  if (name.starts_with("@L2")) return 2;
  if (name.starts_with("@L3")) return 3;
  if (name.starts_with("@L4")) return 4;
  return 0;
}

}  // namespace

void SystemFields::open(BtSlotTable& bt, int slot, std::string date) {
  date_ = std::move(date);
  company_ = COMPANY();
  // The company's name as the posting recap prints it.
  if (const toml::table* t = installTable("posting"))
    if (auto name = (*t)["COLINE1"].value<std::string>()) companyName_ = *name;
  // The terms texts, through the dictionary's description of the terms file.
  const DictFile info = DDFINFO(bt, kTermsFile, 0);
  const DictFields fields = DDFFIELDS(bt, kTermsFile, 1);
  if (info.status == 0 && fields.status == 0) {
    Group terms;
    std::vector<std::string> problems;
    terms.build(StoredPage(), fields.fields, 1, "", problems);
    const int code = terms.find("TERMS CODE"), text = terms.find("TERMS TEXT");
    if (code != 0 && text != 0 && SLOTOPEN(bt, slot, -2, info.location, "") == Status::Ok) {
      const SystemValue none = [](std::string_view, int) { return std::string(); };
      GroupRecords rec;
      for (Status st = BTGETFIRST(bt, slot, Lock::None); st == Status::Ok;
           st = BTGETNEXT(bt, slot, Lock::None)) {
        rec[1] = bt.BTDATA[slot];
        const Context c{rec, none};
        // Keyed by the rounded number, as value looks it up; a code without a number goes under 0,
        // and a repeated code keeps the last text.
        terms_[static_cast<int>(std::lround(terms.number(code, c).value_or(0)))] =
            rtrim(terms.bytes(text, c));
      }
      (void)BTCLOSE(bt, slot);
    }
  }
  // The terms file is closed by now, so the same slot serves again.
  if (SLOTOPEN(bt, slot, -2, "JCONE", "") == Status::Ok) {
    if (BTGETEQ(bt, slot, "R2", Lock::None) == Status::Ok) {
      const JobSegments seg = readR2(bt.BTDATA[slot]);
      for (int i = 1; i <= kJobLevels; ++i) {
        Level& l = levels_[i];
        l.from = segmentStart(seg, i);
        // A negative width would become a huge count in value's substr and take the whole rest of
        // the job number.
        l.width = std::max(0, seg.width[i]);
        l.shortName = rtrim(seg.name[i]);
        l.longName = rtrim(seg.desc[i]);
      }
    }
    (void)BTCLOSE(bt, slot);
  }
}

std::string SystemFields::value(int g, std::string_view name, int width, const Group& group,
                                const GroupRecords& rec, int page) const {
  // Empty system values keep the reading of a main field from calling back into value.
  const SystemValue none = [](std::string_view, int) { return std::string(); };
  const Context c{rec, none};
  auto mainText = [&](std::string_view field) {
    const int n = group.findMain(field);
    return n == 0 ? std::string() : rtrim(group.bytes(n, c));
  };
  if (name == "@COShortDesc") return company_;
  if (name == "@COLongDesc") return companyName_;
  // The date 013125 gives 01/31/25 at width 8 or more and stays 013125 when narrower.
  if (name == "@Date")
    return width >= 8 ? date_.substr(0, 2) + "/" + date_.substr(2, 2) + "/" + date_.substr(4, 2)
                      : date_;
  if (g == 1) {
    if (name == "@PgNo") return std::to_string(page);
    if (name == "@Terms") {
      // A missing field, a code without a number and an unknown code all print blank.
      const int n = group.findMain("TERMS CODE");
      if (n == 0) return {};
      auto v = group.number(n, c);
      auto it = v ? terms_.find(static_cast<int>(std::lround(*v))) : terms_.end();
      return it == terms_.end() ? std::string() : it->second;
    }
    if (name == "@FOB") return mainText("FOB");
    if (name == "@ShipVia") return mainText("SHIP VIA");
    // levelOf gives 0 for other names; levels_[0] is never filled, so they print blank.
    const Level& l = levels_[levelOf(name)];
    return name.ends_with("ShortDesc") ? l.shortName : l.longName;
  }
  if (name == "@TranDesc") return mainText("DESCRIPTION");
  const int level = levelOf(name);
  if (level == 0) return {};
  const Level& l = levels_[level];
  const std::string job = mainText("JOB NUMBER");
  // from counts from 0: with from 3 and width 2, job 10025 gives 25. The size check is needed
  // because substr throws when it starts past the end.
  const std::string part =
      static_cast<size_t>(l.from) < job.size()
          ? rtrim(job.substr(static_cast<size_t>(l.from), static_cast<size_t>(l.width)))
          : "";
  if (name.ends_with("ShortDesc")) return part;
  // With the long name PHASE that part prints as PHASE 25; without a part the name is left out
  // too.
  return part.empty() ? std::string() : l.longName + " " + part;
}

}  // namespace orv::print
