/* A strict C99 caller: the public header on its own in C, its layout checks run here
 * too, and the shared library called through it. */
#include <korvel.h>

#include <stdio.h>
#include <string.h>

typedef char version_major_first[offsetof(kr_version_t, major) == 0 ? 1 : -1];
typedef char version_patch_at_8[offsetof(kr_version_t, patch) == 8 ? 1 : -1];
typedef char clock_source_first[offsetof(kr_clock_t, source) == 0 ? 1 : -1];
typedef char chunk_offset_first[offsetof(kr_update_chunk_t, offset) == 0 ? 1 : -1];
typedef char rc_is_32_bits[sizeof(kr_rc_t) == 4 ? 1 : -1];
typedef char update_status_is_32_bits[sizeof(kr_update_status_t) == 4 ? 1 : -1];

int main(void) {
    kr_version_t version;
    static const char text[32] = "1.0.2";
    memset(&version, 0xFF, sizeof version);
    if (kr_get_library_version(&version) != KR_RC_SUCCESS || version.major != 1 || version.minor != 0 ||
        version.patch != 2 || memcmp(version.text, text, sizeof text) != 0) {
        fputs("kr_get_library_version did not give 1.0.2\n", stderr);
        return 1;
    }
    return 0;
}
