// Loaded before the C library (LD_PRELOAD) by physics_rounding_test: Box2D's calls of the C
// library's float functions get results one ulp off, as another platform's library may give.
//
//   BOX2D_ROUNDING=open  moves the results the library decides (sin and cos of an angle other
//                        than 0, atan2 other than of (0, x > 0));
//   BOX2D_ROUNDING=all   moves every result, the exact ones of angle 0 too (every library
//                        gives sin 0 = 0 and cos 0 = 1, so no platform would move those).
//
// Only calls from Box2D's own shared library are moved; at the end it says on standard
// error how many: "box2d-rounding: N results moved".
#define _GNU_SOURCE
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static long moved;
static int all;

__attribute__((constructor)) static void start(void) {
    const char* mode = getenv("BOX2D_ROUNDING");
    all = mode && strcmp(mode, "all") == 0;
}

__attribute__((destructor)) static void report(void) { fprintf(stderr, "box2d-rounding: %ld results moved\n", moved); }

static int fromBox2d(void* caller) {
    Dl_info info;
    return dladdr(caller, &info) && info.dli_fname && strstr(info.dli_fname, "libbox2d");
}

static void* next(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        fprintf(stderr, "box2d-rounding: no %s after this library\n", name);
        abort();
    }
    return f;
}

/// Whether this call's result is moved: a call of Box2D's that the mode moves (counted).
static int moves(int open, void* caller) {
    if (!(open || all) || !fromBox2d(caller)) return 0;
    ++moved;
    return 1;
}

float sinf(float x) {
    static float (*real)(float);
    if (!real) real = (float (*)(float))next("sinf");
    float v = real(x);
    return moves(x != 0, __builtin_return_address(0)) ? nextafterf(v, INFINITY) : v;
}

float cosf(float x) {
    static float (*real)(float);
    if (!real) real = (float (*)(float))next("cosf");
    float v = real(x);
    return moves(x != 0, __builtin_return_address(0)) ? nextafterf(v, 0.0f) : v;
}

void sincosf(float x, float* s, float* c) {
    static void (*real)(float, float*, float*);
    if (!real) real = (void (*)(float, float*, float*))next("sincosf");
    real(x, s, c);
    if (moves(x != 0, __builtin_return_address(0))) {
        *s = nextafterf(*s, INFINITY);
        *c = nextafterf(*c, 0.0f);
    }
}

float atan2f(float y, float x) {
    static float (*real)(float, float);
    if (!real) real = (float (*)(float, float))next("atan2f");
    float v = real(y, x);
    return moves(!(y == 0 && x > 0), __builtin_return_address(0)) ? nextafterf(v, INFINITY) : v;
}
