/* The binary interface between the program and the outside component that brackets
 * every check. The component is a shared library that exports one C factory function;
 * given the class and interface identifiers below, it hands out an interface table whose
 * slots are, in this order: query-interface, add-reference, release, Begin, End.
 * This header is C so that a component can be written in either language. */
#ifndef TALVEN_CHECKRUN_ABI_H
#define TALVEN_CHECKRUN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TALVEN_CHECKRUN_CLASS_ID "{6B1C2E40-5A7D-4F3B-9C21-0D8E4A6F1B35}"
#define TALVEN_CHECKRUN_INTERFACE_ID "{9F4D7A12-3E68-4B0C-A5D9-72C1E0B84F6A}"
#define TALVEN_CHECKRUN_FACTORY "TalvenCreateCheckRun"

/* The access name the program passes to Begin: nine upper-case ASCII letters. */
#define TALVEN_CHECKRUN_ACCESS_NAME "VESTCHECK"

typedef struct TalvenCheckRun TalvenCheckRun;

typedef struct TalvenCheckRunVtbl {
  int32_t (*QueryInterface)(TalvenCheckRun* self, const char* interfaceId, void** out);
  uint32_t (*AddRef)(TalvenCheckRun* self);
  uint32_t (*Release)(TalvenCheckRun* self);
  /* Negative results are failures. */
  int32_t (*Begin)(TalvenCheckRun* self, const char* accessName, int32_t mode);
  int32_t (*End)(TalvenCheckRun* self);
} TalvenCheckRunVtbl;

struct TalvenCheckRun {
  const TalvenCheckRunVtbl* vtbl;
};

/* Creates the component. Returns 0 and sets *out (holding one reference) on success, a
 * negative status otherwise. */
typedef int32_t (*TalvenCreateCheckRunFn)(const char* classId, const char* interfaceId,
                                          TalvenCheckRun** out);

#ifdef __cplusplus
}
#endif

#endif /* TALVEN_CHECKRUN_ABI_H */
