// How long ago a moment on the steady clock was, in seconds: what the tests
// that wait for a node's lock or a service's hold-off measure.
#pragma once

#include <chrono>

namespace kit {

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace kit
