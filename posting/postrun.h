// The posting run: every pending transaction of "IVJC" charged to job cost, its distribution
// lines written, its quantity taken out of inventory and listed on the session recap. The
// transactions are committed in small groups, each one whole or not at all, and a group's recap
// lines are written only after its commit, so the recap lists exactly what was posted.
#pragma once
#include <string>

#include "postdata/postblock.h"
#include "posting/postfile.h"
#include "posting/postui.h"

namespace orv {

// Most transactions, and longest time, per commit.
constexpr int kGroupMax = 64;
constexpr int kGroupMillis = 100;

// Runs the posting on the block that the menu program handed over and ends the run (ENDRUN).
// Returns the program to start next ("" when the program ends without one, after the server has
// gone).
std::string MATXFER(PostBlock& blk, PostUi& ui, const CfgPeek& peek);

}  // namespace orv
