// Help for a topic, shown at once; and the topic of a list or field while it waits for keys.
#pragma once
#include "runtime/help.h"

namespace orv {

// Shows the help text of topic now.
void HELP(Topic topic);

// Topics of the help file of the menu program, the posting, the invoice printing and the report
// viewer.
namespace topic {
constexpr Topic Menu{1}, RecapOutput{10}, RecapPrinter{11}, DiskFileName{12}, AbortPrint{13},
    RecordInUse{14}, RecapUnlisted{15}, RecapWriteFailed{16}, Reprint{17}, Viewer{20},
    PrintForm{30}, PrintRange{31}, PrintNumber{32}, PrintWhere{33}, PrintPrinter{34}, PrintFile{35},
    Reports{70}, ReportSelection{71};
}
// Binds F1 to that help file, root + "\HELP\ORVHELP" (the designer registers its own).
void registerProgramHelp();

// Makes topic current for its lifetime; the topic before it is current again afterwards.
class HelpTopic {
 public:
  explicit HelpTopic(Topic topic);
  ~HelpTopic();
  HelpTopic(const HelpTopic&) = delete;
  HelpTopic& operator=(const HelpTopic&) = delete;

 private:
  Topic previous_;
};

}  // namespace orv
