/* A fault injector for the command line's tests, loaded with LD_PRELOAD. QUARRIX_FAULT names one
 * fault, "KIND:N:ERRNO": the N-th call of KIND (counted from 1) fails with errno ERRNO (a
 * number). KIND is
 *   open     open, open64, openat, openat64
 *   list     opendir, fdopendir
 *   readdir  readdir, readdir64: the listing ends there with the error
 *   read     read, pread, pread64
 *   short    every read and pread from the N-th on gets at most 7 bytes (ERRNO is not used)
 *   write    pwrite, pwrite64 (the pack's writes)
 *   reserve  fallocate, fallocate64
 * QUARRIX_FAULT_RING=ERRNO makes every io_uring set-up fail with ERRNO (a seccomp filter: the
 * batches are made in the kernel, out of this library's reach). With QUARRIX_FAULT_COUNTS set to a path, the number of
 * calls of each kind is written there at exit ("open 12\nlist 3\n..."), so that a test knows how far to sweep N. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

enum Kind { kOpen, kList, kReaddir, kRead, kWrite, kReserve, kKinds };
static const char* const kKindNames[kKinds] = {"open", "list", "readdir", "read", "write", "reserve"};

static int faultKind = -1; /* a Kind, or -1 */
static int shortReads = 0;
static long faultAt = 0;
static int faultErrno = 0;
static long calls[kKinds];

static void RefuseRings(int error) {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {sizeof filter / sizeof filter[0], filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    fputs("fault_shim: the seccomp filter could not be set\n", stderr);
    _exit(127);
  }
}

__attribute__((constructor)) static void ReadFault(void) {
  const char* ring = getenv("QUARRIX_FAULT_RING");
  if (ring && *ring) RefuseRings(atoi(ring));
  const char* fault = getenv("QUARRIX_FAULT");
  if (!fault || !*fault) return;
  char kind[16];
  long at = 0;
  int error = 0;
  if (sscanf(fault, "%15[a-z]:%ld:%d", kind, &at, &error) != 3) {
    fprintf(stderr, "fault_shim: cannot read QUARRIX_FAULT '%s'\n", fault);
    _exit(127);
  }
  faultAt = at;
  faultErrno = error;
  if (strcmp(kind, "short") == 0) {
    shortReads = 1;
    faultKind = kRead;
    return;
  }
  for (int k = 0; k < kKinds; ++k) {
    if (strcmp(kind, kKindNames[k]) == 0) faultKind = k;
  }
  if (faultKind < 0) {
    fprintf(stderr, "fault_shim: unknown kind '%s'\n", kind);
    _exit(127);
  }
}

__attribute__((destructor)) static void WriteCounts(void) {
  const char* path = getenv("QUARRIX_FAULT_COUNTS");
  if (!path || !*path) return;
  FILE* counts = fopen(path, "w");
  if (!counts) return;
  for (int k = 0; k < kKinds; ++k)
    fprintf(counts, "%s %ld\n", kKindNames[k], __atomic_load_n(&calls[k], __ATOMIC_SEQ_CST));
  fclose(counts);
}

/* Counts the call; true when it is the one to fail (errno is then set). */
static int Fails(int kind) {
  const long n = __atomic_add_fetch(&calls[kind], 1, __ATOMIC_SEQ_CST);
  if (kind != faultKind || shortReads || n != faultAt) return 0;
  errno = faultErrno;
  return 1;
}

static size_t Shortened(size_t count) {
  if (shortReads && __atomic_load_n(&calls[kRead], __ATOMIC_SEQ_CST) >= faultAt && count > 7) return 7;
  return count;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int) : 0;
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Fails(kOpen) ? -1 : NEXT(open)(path, flags, mode);
}

/* On x86_64 and the other 64-bit ABIs the 64-bit names are the same calls. */
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Fails(kOpen) ? -1 : NEXT(openat)(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) __attribute__((alias("openat")));

DIR* opendir(const char* path) { return Fails(kList) ? NULL : NEXT(opendir)(path); }

DIR* fdopendir(int descriptor) { return Fails(kList) ? NULL : NEXT(fdopendir)(descriptor); }

struct dirent* readdir(DIR* listing) {
  return Fails(kReaddir) ? NULL : NEXT(readdir)(listing);
}

struct dirent64* readdir64(DIR* listing) {
  return Fails(kReaddir) ? NULL : NEXT(readdir64)(listing);
}

ssize_t read(int descriptor, void* buffer, size_t count) {
  return Fails(kRead) ? -1 : NEXT(read)(descriptor, buffer, Shortened(count));
}

ssize_t pread(int descriptor, void* buffer, size_t count, off_t offset) {
  return Fails(kRead) ? -1 : NEXT(pread)(descriptor, buffer, Shortened(count), offset);
}

ssize_t pread64(int descriptor, void* buffer, size_t count, off64_t offset) {
  return Fails(kRead) ? -1 : NEXT(pread64)(descriptor, buffer, Shortened(count), offset);
}

ssize_t pwrite(int descriptor, const void* buffer, size_t count, off_t offset) {
  return Fails(kWrite) ? -1 : NEXT(pwrite)(descriptor, buffer, count, offset);
}

ssize_t pwrite64(int descriptor, const void* buffer, size_t count, off64_t offset) {
  return Fails(kWrite) ? -1 : NEXT(pwrite64)(descriptor, buffer, count, offset);
}

int fallocate(int descriptor, int mode, off_t offset, off_t length) {
  return Fails(kReserve) ? -1 : NEXT(fallocate)(descriptor, mode, offset, length);
}

int fallocate64(int descriptor, int mode, off64_t offset, off64_t length) {
  return Fails(kReserve) ? -1 : NEXT(fallocate64)(descriptor, mode, offset, length);
}
