// File maintenance on the screen: the list of files kept by hand, then a file's records in key
// order, then what to do with the one chosen.
#pragma once

namespace orv {

// The screens until the user leaves the file list with Esc; returns the exit status.
int FILEMAINT();

}  // namespace orv
