/* A host program written in C against the installed library: the install check builds it
 * through the CMake package and through pkg-config and runs it.
 *
 *   consumer VERSION [PROBLEM DIR2]
 *
 * It fails (exit status 1, a line saying why) unless the header it was compiled with gives
 * VERSION in all its version macros, and unless the library answers as it must with no problem
 * open and, given a problem, opens it, counts it and closes it. It prints the path of the
 * shared library it loaded, which the check compares with the prefix it installed into. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <vendrakol.h>

#define TEXT_OF(x) #x
#define NUMBER_TEXT(x) TEXT_OF(x)

static int failed(const char* what) {
  printf("consumer: %s\n", what);
  return 1;
}

int main(int argc, char** argv) {
  const char* joined = NUMBER_TEXT(VENDRAKOL_VERSION_MAJOR) "." NUMBER_TEXT(
      VENDRAKOL_VERSION_MINOR) "." NUMBER_TEXT(VENDRAKOL_VERSION_PATCH);
  Dl_info where;
  void (*function)(int32_t*, int32_t*, int32_t*, int32_t*) = PAMISC;
  void* address = NULL;
  int32_t ncomp = -1, nstrm = -1, nunit = -1, ierr = -1, iout = 0, solved = -1;
  const char missing[] = "no-such-problem";

  if (argc != 2 && argc != 4) return failed("usage: consumer VERSION [PROBLEM DIR2]");
  if (strcmp(VENDRAKOL_VERSION_STRING, argv[1]) != 0) {
    return failed("VENDRAKOL_VERSION_STRING is not the version installed");
  }
  if (strcmp(joined, argv[1]) != 0) {
    return failed("the version macros MAJOR.MINOR.PATCH are not the version installed");
  }

  /* No problem open: status 1 and counts of 0; a problem that does not exist: status 1. */
  PAMISC(&ncomp, &nstrm, &nunit, &ierr);
  if (ierr != 1 || ncomp != 0 || nstrm != 0 || nunit != 0) {
    return failed("PAMISC with no problem open did not give status 1 and counts of 0");
  }
  PAOPEN(missing, (int32_t)strlen(missing), ".", 1, &iout, &ierr);
  if (ierr != 1) return failed("PAOPEN of a missing problem did not give status 1");

  if (argc == 4) {
    PAOPEN(argv[2], (int32_t)strlen(argv[2]), argv[3], (int32_t)strlen(argv[3]), &iout, &ierr);
    if (ierr != 0) return failed("PAOPEN of the problem failed");
    PAMISC(&ncomp, &nstrm, &nunit, &ierr);
    if (ierr != 0 || ncomp < 1 || nstrm < 1 || nunit < 1) {
      return failed("PAMISC of the problem gave a status or an empty count");
    }
    DBMISC(&solved, &nstrm, &ncomp, &nunit);
    if (solved == 0) return failed("DBMISC calls the problem unsolved");
    PACLOS();
    printf("consumer: %d components, %d streams, %d units\n", ncomp, nstrm, nunit);
  }

  /* ISO C has no conversion of a function's address to an object's: copy its bytes. */
  memcpy(&address, &function, sizeof address);
  if (dladdr(address, &where) == 0 || where.dli_fname == NULL) {
    return failed("the library holding PAMISC is not known");
  }
  printf("consumer: vendrakol %s loaded from %s\n", VENDRAKOL_VERSION_STRING, where.dli_fname);
  return 0;
}
