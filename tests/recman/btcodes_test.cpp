// Operation words as the classic call takes them: the operation, its lock bias and the
// concurrent Begin, made by name and taken apart again.
#include <gtest/gtest.h>

#include "recman/btcodes.h"

namespace orv {
namespace {

// Checks how an operation, a lock and the concurrent mark pack into one integer and come out
// again. The table pairs a code built by name with its word, and the loop compares the word, then
// the parts fromWord gets back from it. Locks add hundreds and concurrently adds 1000: operation 9
// with SingleNoWait is 200 + 9 = 209, and 19 made concurrent is 1019.
TEST(OpCodes, WordsOfTheClassicCall) {
  struct Case {
    OpCode code;
    int word;
    Op op;
    Lock lock;
    bool concurrent;
  } cases[] = {
      {Op::GetEqual, 5, Op::GetEqual, Lock::None, false},
      {withLock(Op::GetGreaterOrEqual, Lock::SingleNoWait), 209, Op::GetGreaterOrEqual,
       Lock::SingleNoWait, false},
      {withLock(Op::GetLessOrEqual, Lock::SingleNoWait), 211, Op::GetLessOrEqual,
       Lock::SingleNoWait, false},
      {withLock(Op::GetFirst, Lock::SingleWait), 112, Op::GetFirst, Lock::SingleWait, false},
      {withLock(Op::GetNext, Lock::MultiWait), 306, Op::GetNext, Lock::MultiWait, false},
      {withLock(Op::GetEqual, Lock::MultiNoWait), 405, Op::GetEqual, Lock::MultiNoWait, false},
      {concurrently(Op::BeginTransaction), 1019, Op::BeginTransaction, Lock::None, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.code.word(), c.word);
    OpCode back = OpCode::fromWord(c.word);
    EXPECT_TRUE(back.wellFormed()) << c.word;
    EXPECT_EQ(back.op(), c.op) << c.word;
    EXPECT_EQ(back.lock(), c.lock) << c.word;
    EXPECT_EQ(back.concurrent(), c.concurrent) << c.word;
  }
}

TEST(OpCodes, WordsTheCallRefuses) {
  // 505 has hundreds beyond MultiNoWait's 400, and 1005 puts the concurrent 1000 on GetEqual.
  for (int word : {-1, 505, 999, 1005, 2019})
    EXPECT_FALSE(OpCode::fromWord(word).wellFormed()) << word;
}

}  // namespace
}  // namespace orv
