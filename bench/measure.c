/* Measures one whole process from outside: starts COMMAND in a session of
 * its own (no controlling terminal, so quorvex's console lines go to standard
 * error), waits for it, and prints one line:
 *
 *   wall SECONDS user SECONDS system SECONDS peak_rss KB peak_private KB exit CODE
 *
 * wall is the monotonic clock from just before the start to just after the
 * child is reaped; user, system and peak_rss are the kernel's accounting of
 * the child. peak_private is the largest RssAnon (anonymous pages: heap,
 * stack, written copies of data) seen in /proc/PID/status, polled every
 * 50 microseconds while the child runs; pages of files it maps, which the
 * page cache holds and shares, are not in it. Without --private the child
 * is not polled and peak_private is 0.
 *
 *   measure [--private] COMMAND [ARG...] */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static long RssAnon(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* status = fopen(path, "r");
  long kb = -1;
  if (status == NULL) return -1;
  while (fgets(line, sizeof line, status) != NULL) {
    if (sscanf(line, "RssAnon: %ld", &kb) == 1) break;
  }
  fclose(status);
  return kb;
}

int main(int argc, char** argv) {
  int poll = argc > 1 && strcmp(argv[1], "--private") == 0;
  char** command = argv + 1 + poll;
  if (command[0] == NULL) {
    fprintf(stderr, "usage: measure [--private] COMMAND [ARG...]\n");
    return 2;
  }
  double start = Now();
  pid_t child = fork();
  if (child == 0) {
    setsid();
    execvp(command[0], command);
    perror(command[0]);
    _exit(127);
  }
  if (child < 0) {
    perror("fork");
    return 1;
  }
  long peakPrivate = 0;
  int status = 0;
  struct rusage usage;
  for (;;) {
    pid_t done = wait4(child, &status, poll ? WNOHANG : 0, &usage);
    if (done == child) break;
    if (done < 0 && errno != EINTR) {
      perror("wait4");
      return 1;
    }
    if (poll) {
      long kb = RssAnon(child);
      if (kb > peakPrivate) peakPrivate = kb;
      struct timespec pause = {0, 50000};
      nanosleep(&pause, NULL);
    }
  }
  double wall = Now() - start;
  printf("wall %.6f user %.6f system %.6f peak_rss %ld peak_private %ld exit %d\n", wall,
         (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1e6,
         (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec / 1e6, usage.ru_maxrss, peakPrivate,
         WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
  return 0;
}
