// Passive OpenMP waiting from the moment the program loads, for the programs that call
// ChoosePassiveWaiting: linked into such a program, its getenv and secure_getenv answer the
// lookups of every library, the OpenMP runtime's included. The runtime reads its wait policy
// once, in its own initialisation before main; unset (and no spin count given), it reads
// PASSIVE here, so the program need not start a second time with the setting in its
// environment (about 40 ms of loading its libraries again). Every other name, and a policy or
// spin count the user sets, reads as the C library would give it.
#include <sys/auxv.h>

#include <cstring>

extern char** environ;

namespace {

const char* Lookup(const char* name) {
  if (!name || !*name || !environ) return nullptr;
  const std::size_t n = std::strlen(name);
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
  return nullptr;
}

}  // namespace

// Tells ChoosePassiveWaiting that the runtime has read the policy from here.
extern "C" const int vq_passive_waiting_from_load = 1;

extern "C" char* getenv(const char* name) {
  const char* value = Lookup(name);
  if (!value && name && std::strcmp(name, "OMP_WAIT_POLICY") == 0 && !Lookup("GOMP_SPINCOUNT"))
    value = "PASSIVE";
  return const_cast<char*>(value);
}

// As the C library's: nothing for a program started with raised rights.
extern "C" char* secure_getenv(const char* name) {
  return getauxval(AT_SECURE) ? nullptr : getenv(name);
}
