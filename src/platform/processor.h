// What the processor this program runs on can do, as the system already found it.
#pragma once

namespace talven {

// True where the processor has AVX2 and the system saves its registers, so that code
// compiled for AVX2 may run.
bool ProcessorRunsAvx2();

}  // namespace talven
