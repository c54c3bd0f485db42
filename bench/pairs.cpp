/* Times two commands in alternating pairs, A B A B ..., so that a drift in the machine's
 * speed (other work sharing it) moves both sides of each pair alike, and prints one line:
 *
 *   A-wall-median A-wall-min A-wall-max B-wall-median B-wall-min B-wall-max
 *   ratio-median ratio-min ratio-max cpu-ratio-median A-cpu-median B-cpu-median
 *   A-peak-KiB B-peak-KiB
 *
 * wall times and CPU times (user + system of the child, from wait4) in seconds; ratio is
 * A/B of the wall times taken pair by pair; peak is the largest resident set of the child
 * over all runs (ru_maxrss). The commands run without a shell, their output thrown away.
 *
 *   pairs [-d] [-q] RUNS WARMUP A-program [A-arguments...] -- B-program [B-arguments...]
 *
 * -d drops the page cache (/proc/sys/vm/drop_caches, needs root) before every run, for
 * uncached figures; it fails when that is not permitted. -q: B is not run (its columns
 * read 0), for a command timed on its own.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

enum { kMaxRuns = 1000 };

struct Run {
  double wall;
  double cpu;
  long peakKib;
};

static int DropCaches(void) {
  sync();
  int fd = open("/proc/sys/vm/drop_caches", O_WRONLY);
  if (fd < 0) return -1;
  int ok = write(fd, "3\n", 2) == 2;
  close(fd);
  return ok ? 0 : -1;
}

static double Now(void) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

static int RunOnce(char** argv, int drop, struct Run* run) {
  if (drop && DropCaches() != 0) {
    fprintf(stderr, "pairs: cannot drop the page cache: %s\n", strerror(errno));
    return -1;
  }
  double start = Now();
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  run->wall = Now() - start;
  run->cpu = (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1e6 +
             (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec / 1e6;
  run->peakKib = usage.ru_maxrss;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    fprintf(stderr, "pairs: %s could not be run\n", argv[0]);
    return -1;
  }
  return 0;
}

static int Compare(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

/* Sorts v and returns its median. */
static double Median(double* v, int n) {
  qsort(v, (size_t)n, sizeof *v, Compare);
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char** argv) {
  int drop = 0, single = 0;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0' && argv[i][1] != '-'; ++i) {
    if (strcmp(argv[i], "-d") == 0) drop = 1;
    else if (strcmp(argv[i], "-q") == 0) single = 1;
    else break;
  }
  if (argc - i < 3) {
    fputs("usage: pairs [-d] [-q] RUNS WARMUP A... [-- B...]\n", stderr);
    return 2;
  }
  int runs = atoi(argv[i]);
  int warmup = atoi(argv[i + 1]);
  char** a = argv + i + 2;
  char** b = NULL;
  for (char** p = a; *p != NULL; ++p) {
    if (strcmp(*p, "--") == 0) {
      *p = NULL;
      b = p + 1;
      break;
    }
  }
  if (runs < 1 || runs > kMaxRuns || warmup < 0 || a[0] == NULL ||
      (!single && (b == NULL || b[0] == NULL))) {
    fputs("pairs: RUNS 1 to 1000, WARMUP 0 or more, and two commands (or -q and one)\n", stderr);
    return 2;
  }
  static struct Run ra[kMaxRuns], rb[kMaxRuns];
  struct Run scratch;
  for (int w = 0; w < warmup; ++w) {
    if (RunOnce(a, 0, &scratch) != 0) return 1;
    if (!single && RunOnce(b, 0, &scratch) != 0) return 1;
  }
  for (int r = 0; r < runs; ++r) {
    if (RunOnce(a, drop, &ra[r]) != 0) return 1;
    if (!single && RunOnce(b, drop, &rb[r]) != 0) return 1;
  }
  static double aw[kMaxRuns], bw[kMaxRuns], ratio[kMaxRuns], cpuRatio[kMaxRuns], ac[kMaxRuns],
      bc[kMaxRuns];
  long aPeak = 0, bPeak = 0;
  for (int r = 0; r < runs; ++r) {
    aw[r] = ra[r].wall;
    ac[r] = ra[r].cpu;
    if (ra[r].peakKib > aPeak) aPeak = ra[r].peakKib;
    if (!single) {
      bw[r] = rb[r].wall;
      bc[r] = rb[r].cpu;
      ratio[r] = ra[r].wall / rb[r].wall;
      cpuRatio[r] = rb[r].cpu > 0 ? ra[r].cpu / rb[r].cpu : 0;
      if (rb[r].peakKib > bPeak) bPeak = rb[r].peakKib;
    }
  }
  double am = Median(aw, runs), acm = Median(ac, runs);
  double bm = 0, rm = 0, crm = 0, bcm = 0;
  if (!single) {
    bm = Median(bw, runs);
    rm = Median(ratio, runs);
    crm = Median(cpuRatio, runs);
    bcm = Median(bc, runs);
  }
  printf("%.6f %.6f %.6f %.6f %.6f %.6f %.4f %.4f %.4f %.4f %.6f %.6f %ld %ld\n", am, aw[0],
         aw[runs - 1], bm, single ? 0 : bw[0], single ? 0 : bw[runs - 1], rm,
         single ? 0 : ratio[0], single ? 0 : ratio[runs - 1], crm, acm, bcm, aPeak, bPeak);
  return 0;
}
