#include "base/thread_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

bool RaiseThreadToRealTime(int priority) {
  sched_param realTime{};
  realTime.sched_priority = priority;
  return pthread_setschedparam(pthread_self(), SCHED_RR, &realTime) == 0;
}

bool RaiseThreadNice(int niceValue) {
  // On Linux a thread's id names the thread alone to setpriority.
  return setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), niceValue) == 0;
}
