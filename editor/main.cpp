#include "editor/vxedit.h"

int main() {
  return orv::VXEDIT();
}
