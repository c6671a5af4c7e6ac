// Inventory issues to jobs on the screen: the pending transactions (this station's first),
// a new one entered field by field with pick lists of items, of the item's locations with their
// quantities on hand, and of jobs; change and delete with the lock wait of the posting.
#pragma once

namespace orv {

// The screens until the user leaves the list with Esc; returns the exit status.
int ISSUEENTRY();

}  // namespace orv
