#include "overlay3/vxovl3.h"

int main() {
  return orv::VXOVL3();
}
