/* The sample check-run component. It records each Begin and End in the system log, so an
 * operator can see when checks ran. A real component replaces this library at the
 * location fixed when the program is built. */
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include "platform/checkrun_abi.h"

typedef struct {
  TalvenCheckRun base;
  uint32_t references;
} SampleCheckRun;

static int32_t QueryInterface(TalvenCheckRun* self, const char* interfaceId, void** out) {
  if (interfaceId == NULL || strcmp(interfaceId, TALVEN_CHECKRUN_INTERFACE_ID) != 0) {
    *out = NULL;
    return -1;
  }
  ((SampleCheckRun*)self)->references++;
  *out = self;
  return 0;
}

static uint32_t AddRef(TalvenCheckRun* self) { return ++((SampleCheckRun*)self)->references; }

static uint32_t Release(TalvenCheckRun* self) {
  SampleCheckRun* sample = (SampleCheckRun*)self;
  uint32_t left = --sample->references;
  if (left == 0) free(sample);
  return left;
}

static int32_t Begin(TalvenCheckRun* self, const char* accessName, int32_t mode) {
  (void)self;
  syslog(LOG_USER | LOG_INFO, "talven check run begins (access %.9s, mode %d)",
         accessName != NULL ? accessName : "", (int)mode);
  return 0;
}

static int32_t End(TalvenCheckRun* self) {
  (void)self;
  syslog(LOG_USER | LOG_INFO, "talven check run ends");
  return 0;
}

static const TalvenCheckRunVtbl kVtbl = {QueryInterface, AddRef, Release, Begin, End};

__attribute__((visibility("default"))) int32_t TalvenCreateCheckRun(const char* classId,
                                                                   const char* interfaceId,
                                                                   TalvenCheckRun** out) {
  *out = NULL;
  if (classId == NULL || strcmp(classId, TALVEN_CHECKRUN_CLASS_ID) != 0) return -1;
  if (interfaceId == NULL || strcmp(interfaceId, TALVEN_CHECKRUN_INTERFACE_ID) != 0) return -1;
  SampleCheckRun* sample = (SampleCheckRun*)calloc(1, sizeof *sample);
  if (sample == NULL) return -1;
  sample->base.vtbl = &kVtbl;
  sample->references = 1;
  *out = &sample->base;
  return 0;
}
