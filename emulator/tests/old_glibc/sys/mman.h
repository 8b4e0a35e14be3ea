// <sys/mman.h> as C libraries before glibc 2.35 have it: without MADV_POPULATE_WRITE.
#include_next <sys/mman.h>
#undef MADV_POPULATE_WRITE
