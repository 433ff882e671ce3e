#pragma once
// CPU time a process has used so far, from /proc/<pid>/stat.
#include <sys/types.h>

// User plus system time in seconds; a negative number when it cannot be read.
double ProcessCpuSeconds(pid_t pid);
