#include "platform/host/process.h"
#include "report/driver.h"

int main(int argc, char** argv) {
  SetCommandTail(argc, argv);
  ProgramMain();
}
