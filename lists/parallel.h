// Every thread of the list core, and the one setting that says how many cores it may use. A
// caller says what two pieces of work are; whether they run side by side or one after the other
// is decided here, and either way they end before the caller goes on and a failure of either
// reaches it.
#pragma once
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <utility>

namespace zet::lists {

// How many cores the list core works on: 1 or 2. Those the process may run on, at most two,
// unless set.
unsigned Cores();
// From now on (a script sharing a machine, a test): 1 runs everything on the caller's thread,
// 2 or more on two; 0 gives the machine's again.
void SetCores(unsigned cores);

// Whether a block of this size is worth two cores: a small one costs more to share than it saves.
inline bool TwoCoresFor(std::size_t size) {
  return size >= (std::size_t{4} << 20) && Cores() >= 2;
}

// A request, from another thread, that a reading stop: set once, looked at by the readers every
// few thousand rows or a few hundred kilobytes. Null: no one asks.
using StopFlag = const std::atomic<bool>*;
inline bool StopAsked(StopFlag stop) {
  return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// first on this thread and second beside it on two cores, or second after first on one; each
// says whether it did its part. Both have ended when this returns. What either throws is thrown
// on to the caller once both have ended (first's, when both throw).
template <class First, class Second>
std::pair<bool, bool> AtOnce(First first, Second second) {
  bool firstDone = false, secondDone = false;
  std::exception_ptr firstFailure, secondFailure;
  const auto run = [](auto& work, bool& done, std::exception_ptr& failure) {
    try {
      done = work();
    } catch (...) {
      failure = std::current_exception();
    }
  };
  if (Cores() >= 2) {
    std::thread helper([&] { run(second, secondDone, secondFailure); });
    run(first, firstDone, firstFailure);
    helper.join();
  } else {
    run(first, firstDone, firstFailure);
    run(second, secondDone, secondFailure);
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
  if (secondFailure) std::rethrow_exception(secondFailure);
  return {firstDone, secondDone};
}

}  // namespace zet::lists
