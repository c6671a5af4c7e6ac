// Help for a topic, shown at once; and the topic of a list or field while it waits for keys.
#pragma once

namespace orv {

// Shows the help text of topic now.
void HELP(int topic);

// Makes topic current for its lifetime; the topic before it is current again afterwards.
class HelpTopic {
 public:
  explicit HelpTopic(int topic);
  ~HelpTopic();
  HelpTopic(const HelpTopic&) = delete;
  HelpTopic& operator=(const HelpTopic&) = delete;

 private:
  int previous_;
};

}  // namespace orv
