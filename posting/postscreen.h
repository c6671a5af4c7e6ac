// The posting program's screen: the run-time's standard screens, prompt line and error
// displays, and the output selection.
#pragma once
#include <memory>

#include "runtime/screen.h"

#include "output/output_select.h"
#include "posting/postui.h"

namespace orv {

constexpr const char* kPostTitle = "INVENTORY TO JOB COST POSTING";

class PostScreen : public PostUi {
 public:
  explicit PostScreen(const PostBlock& blk) : blk_(blk) {}
  void openingFile(std::string_view name) override;
  bool lockActive() override;
  void updateConflict() override;
  void serverGone() override;
  void fatal(const FatalCall& call) override;
  void runError(std::string_view what) override;
  void noTransactions() override;
  std::optional<RecapOutput> chooseOutput(PostBlock& blk) override;
  bool outputFailed(int number, std::string_view why) override;
  bool unlisted(int n, std::string_view date, std::string_view time,
                std::string_view station) override;
  int chooseRun(const std::vector<std::string>& runs) override;
  void showReport(std::string_view command) override;
  void processing() override;
  void showItem(std::string_view item) override;
  void pageStatus() override;
  bool escPending() override;
  bool confirmAbort() override;
  void ending(std::string_view message) override;
  std::pair<std::string, std::string> now() override;
  void show() override;
  void waiting(std::string_view file) override;
  void waited() override;
  bool stopping() override;
  void pause(int steps) override;

 private:
  // Reads keys (ABMAC before each) until one of the two; returns it.
  std::string waitFor(std::string_view a, std::string_view b = {});

  const PostBlock& blk_;
  bool painted_ = false;
  bool lost_ = false;  // the terminal has gone
  ScreenState beforeWait_;
};

}  // namespace orv
