/* A stand-in libXinerama.so.1 for the Wine tests: reports the heads listed in
 * PELNORA_XINERAMA_HEADS ("x,y,w,h;x,y,w,h;..."), so that Wine on one wide
 * Xvfb screen (RANDR off) sees several monitors. Wine frees the list with
 * XFree, which is free(), so calloc is the matching allocator. */
#include <stdio.h>
#include <stdlib.h>

typedef struct {
    int screen_number;
    short x_org, y_org, width, height;
} XineramaScreenInfo;

int XineramaQueryExtension(void* dpy, int* event_base, int* error_base) {
    (void)dpy;
    *event_base = 0;
    *error_base = 0;
    return 1;
}
int XineramaQueryVersion(void* dpy, int* major, int* minor) {
    (void)dpy;
    *major = 1;
    *minor = 1;
    return 1;
}
int XineramaIsActive(void* dpy) {
    (void)dpy;
    return 1;
}

XineramaScreenInfo* XineramaQueryScreens(void* dpy, int* count) {
    const char* s = getenv("PELNORA_XINERAMA_HEADS");
    XineramaScreenInfo* heads = calloc(16, sizeof *heads);
    int n = 0, x, y, w, h, used;
    (void)dpy;
    while (heads && s && n < 16 && sscanf(s, " %d,%d,%d,%d%n", &x, &y, &w, &h, &used) == 4) {
        heads[n] = (XineramaScreenInfo){n, (short)x, (short)y, (short)w, (short)h};
        n++;
        s += used;
        while (*s == ';' || *s == ' ') s++;
    }
    *count = n;
    if (n == 0) {
        free(heads);
        return NULL;
    }
    return heads;
}
