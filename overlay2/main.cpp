#include "overlay2/vxovl2.h"

int main() {
  return orv::VXOVL2();
}
