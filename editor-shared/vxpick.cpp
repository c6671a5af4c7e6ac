#include "editor-shared/vxpick.h"

namespace orv {
namespace {

// The decimal text without the sign position that str() puts in front.
std::string plain(int n) { return n < 0 ? std::to_string(n).substr(1) : std::to_string(n); }

}  // namespace

std::string LINETEXT(int count) { return count == 1 ? "1 line" : plain(count) + " lines"; }
std::string RECTEXT(int count) { return count == 1 ? "1 record" : plain(count) + " records"; }

}  // namespace orv
