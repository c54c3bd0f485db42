/* The yardstick of the whole-program timings: the least a program can do for the same
 * measurement, in one thread. For each file of a list (one path a line): open, one status
 * query, reads of 1 MiB, an 8-bit sum of every 1024-byte block (a loop the compiler
 * vectorises), close. It prints the number of files and a checksum of all sums, so that
 * nothing is optimised away.
 *
 *   reference <list file>
 */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kPiece = 1 << 20, kBlock = 1024 };

static uint8_t BlockSum(const uint8_t* bytes, size_t n) {
  uint8_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum = (uint8_t)(sum + bytes[i]);
  return sum;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: reference <list file>\n", stderr);
    return 2;
  }
  FILE* list = fopen(argv[1], "r");
  if (list == NULL) {
    perror(argv[1]);
    return 1;
  }
  static uint8_t buffer[kPiece];
  char path[4096];
  unsigned long files = 0;
  uint64_t total = 0;
  while (fgets(path, sizeof path, list) != NULL) {
    path[strcspn(path, "\n")] = '\0';
    int fd = open(path, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
      perror(path);
      return 1;
    }
    ssize_t got;
    while ((got = read(fd, buffer, kPiece)) > 0) {
      for (ssize_t offset = 0; offset < got; offset += kBlock) {
        size_t n = (size_t)(got - offset) < kBlock ? (size_t)(got - offset) : kBlock;
        total += BlockSum(buffer + offset, n);
      }
    }
    close(fd);
    ++files;
  }
  fclose(list);
  printf("%lu files, sum %llu\n", files, (unsigned long long)total);
  return 0;
}
