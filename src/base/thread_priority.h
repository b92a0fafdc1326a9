#pragma once
// Threads that must wake on time ask the scheduler for it, where the system allows
// (root, CAP_SYS_NICE or a raised RLIMIT_RTPRIO / RLIMIT_NICE); elsewhere they run
// as they are, which is no fault.

// Round-robin real time at priority (1-99) for the calling thread; true when granted.
bool RaiseThreadToRealTime(int priority);
// A lower nice value (-20 to 19) for the calling thread alone; true when granted.
bool RaiseThreadNice(int niceValue);
