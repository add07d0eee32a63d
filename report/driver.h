// The program's main flow: start-up steps in their fixed order, the count, the report.
#pragma once

[[noreturn]] void ProgramMain();
