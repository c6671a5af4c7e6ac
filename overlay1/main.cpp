#include "overlay1/vxovl1.h"

int main() {
  return orv::VXOVL1();
}
