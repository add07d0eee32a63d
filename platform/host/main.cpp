#include "platform/host/command_tail.h"
#include "report/driver.h"

int main(int argc, char** argv) {
  SetCommandTail(argc, argv);
  ProgramMain();
}
