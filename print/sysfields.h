// The values of the system default fields ("@Date", "@PgNo", "@Terms" ...): the print date, the
// page number of the invoice, the terms text of the header's terms code (ARTERMS), the header's
// FOB and ship-via texts, the company, the names of the job-key levels (JCONE record R2) and,
// on a line, the line's value of each level.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "forms/file_slots.h"
#include "postdata/job_levels.h"
#include "print/group.h"

namespace orv::print {

class SystemFields {
 public:
  // date is MMDDYY; the terms file and the job-key levels are read once, in slot slot.
  void open(BtSlotTable& bt, int slot, std::string date);

  // The value of a system field of group g (1 header and footer, 2 line items) for the records
  // at hand; width is the element's print length.
  std::string value(int g, std::string_view name, int width, const Group& group,
                    const GroupRecords& rec, int page) const;

 private:
  struct Level {
    int from = 0, width = 0;
    std::string shortName, longName;
  };
  std::string date_, company_, companyName_;
  std::map<int, std::string> terms_;
  Level levels_[kJobLevels + 1];  // 1..5
};

}  // namespace orv::print
