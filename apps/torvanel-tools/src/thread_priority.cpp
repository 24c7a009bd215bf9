#include "thread_priority.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace torvanel::tools {

void lower_thread_priority(int steps) {
  // Linux keeps a nice value per thread, addressed by its thread id.
  const auto self = static_cast<id_t>(gettid());
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, self);
  if (nice == -1 && errno != 0) return;
  setpriority(PRIO_PROCESS, self, nice + steps);  // the system clamps it to its range
}

}  // namespace torvanel::tools
