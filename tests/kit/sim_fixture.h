// The base of every test on the simulated machine.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/program.h"
#include "platform/sim/sim.h"
#include "report/driver.h"
#include "tests/kit/sim_bbs.h"

namespace kit {

// Each test gets a fresh machine and an empty list of exit hooks. A fault or
// action the test asked for that never fired fails it at its end.
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = &sim::Reset();
    PlatformStartup();
  }
  void TearDown() override { sim::Reset(); }

  sim::Machine& machine() { return *machine_; }

  // The BBS in kBbsDir, which becomes the current directory, as when the
  // operator starts the program there.
  void InstallBbs(const bbsimage::Bbs& bbs = {}) {
    machine().SetCurrentDirectory(kBbsDir);
    kit::InstallBbs(machine(), bbs);
  }

  // The whole program, with this command tail (as at PSP:80h, e.g. " REPORT.TXT").
  sim::Outcome RunProgram(const std::string& tail) {
    machine().SetCommandTail(tail);
    return machine().Run([] { ProgramMain(); });
  }

  // The log, one call a line, for failure messages.
  std::string LogText() const {
    std::string text;
    for (const sim::Event& event : machine_->Log()) text += event.ToString() + "\n";
    return text;
  }

 private:
  sim::Machine* machine_ = nullptr;
};

}  // namespace kit
