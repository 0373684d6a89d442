/*
 * Counts query calls by swapping libepoxy's global function pointers for wrappers that add one and
 * forward to the driver. The constructor looks up the driver's functions, saves libepoxy's
 * pointers and installs the wrappers; the destructor puts the saved pointers back. The pointers
 * and the count are file-level because a plain GL function pointer carries no object, which is why
 * two counters cannot overlap.
 */
#include "tests/support/TimerQueryCounter.h"

#include <cstdlib>

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace OrbTest {

namespace {

int counted = 0;

// The driver's functions, and what libepoxy pointed at before (restored afterwards). Calling the
// saved pointer could hit libepoxy's resolver, which writes the resolved function over ours.
PFNGLCREATEQUERIESPROC driverCreate = nullptr, savedCreate = nullptr;
PFNGLGENQUERIESPROC driverGen = nullptr, savedGen = nullptr;
PFNGLBEGINQUERYPROC driverBegin = nullptr, savedBegin = nullptr;
PFNGLBEGINQUERYINDEXEDPROC driverBeginIndexed = nullptr, savedBeginIndexed = nullptr;
PFNGLQUERYCOUNTERPROC driverCounter = nullptr, savedCounter = nullptr;

// Counts calls, not query objects: creating 8 queries at once adds 1. The target is not looked at,
// so queries other than timers count too. GLAPIENTRY must match the calling convention of the
// pointer this replaces.
void GLAPIENTRY countCreate(GLenum target, GLsizei n, GLuint* ids) {
    ++counted;
    driverCreate(target, n, ids);
}
void GLAPIENTRY countGen(GLsizei n, GLuint* ids) {
    ++counted;
    driverGen(n, ids);
}
void GLAPIENTRY countBegin(GLenum target, GLuint id) {
    ++counted;
    driverBegin(target, id);
}
void GLAPIENTRY countBeginIndexed(GLenum target, GLuint index, GLuint id) {
    ++counted;
    driverBeginIndexed(target, index, id);
}
void GLAPIENTRY countCounter(GLuint id, GLenum target) {
    ++counted;
    driverCounter(id, target);
}

// The lookup returns a generic function pointer, so F must be the exact type of the named
// function. It needs the context to be current.
template <typename F>
F driverFunction(const char* name) {
    auto f = reinterpret_cast<F>(glfwGetProcAddress(name));
    if (!f)
        std::abort(); // a GL 4.5 context has them all
    return f;
}

} // namespace

TimerQueryCounter::TimerQueryCounter() {
    // Driver functions are looked up before any wrapper is installed, so a wrapper cannot be
    // called while its target is still null.
    driverCreate = driverFunction<PFNGLCREATEQUERIESPROC>("glCreateQueries");
    driverGen = driverFunction<PFNGLGENQUERIESPROC>("glGenQueries");
    driverBegin = driverFunction<PFNGLBEGINQUERYPROC>("glBeginQuery");
    driverBeginIndexed = driverFunction<PFNGLBEGINQUERYINDEXEDPROC>("glBeginQueryIndexed");
    driverCounter = driverFunction<PFNGLQUERYCOUNTERPROC>("glQueryCounter");
    savedCreate = epoxy_glCreateQueries;
    savedGen = epoxy_glGenQueries;
    savedBegin = epoxy_glBeginQuery;
    savedBeginIndexed = epoxy_glBeginQueryIndexed;
    savedCounter = epoxy_glQueryCounter;
    epoxy_glCreateQueries = countCreate;
    epoxy_glGenQueries = countGen;
    epoxy_glBeginQuery = countBegin;
    epoxy_glBeginQueryIndexed = countBeginIndexed;
    epoxy_glQueryCounter = countCounter;
    // The count outlives the object, so a new counter has to clear what an earlier one left.
    counted = 0;
}

TimerQueryCounter::~TimerQueryCounter() {
    epoxy_glCreateQueries = savedCreate;
    epoxy_glGenQueries = savedGen;
    epoxy_glBeginQuery = savedBegin;
    epoxy_glBeginQueryIndexed = savedBeginIndexed;
    epoxy_glQueryCounter = savedCounter;
}

int TimerQueryCounter::calls() const {
    return counted;
}

void TimerQueryCounter::reset() {
    counted = 0;
}

} // namespace OrbTest
