/* Runs a command as a container's default seccomp profile (Docker's, Podman's) runs it:
 * personality() fails with EPERM for every persona but the few that profile allows, so
 * `setarch -R` (ADDR_NO_RANDOMIZE) is refused there as it is here.
 *   container_personality COMMAND [ARGUMENT...] */
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#define PERSONA_IS(value, to_allow) BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (value), (to_allow), 0)

int main(int argc, char** argv) {
    struct sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 9),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_personality, 0, 7),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
        /* PER_LINUX, PER_LINUX32, UNAME26, UNAME26 | PER_LINUX32, and the query */
        PERSONA_IS(0x0, 5),
        PERSONA_IS(0x8, 4),
        PERSONA_IS(0x20000, 3),
        PERSONA_IS(0x20008, 2),
        PERSONA_IS(0xffffffff, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog filter = {sizeof rules / sizeof rules[0], rules};
    if (argc < 2) {
        fputs("usage: container_personality COMMAND [ARGUMENT...]\n", stderr);
        return 2;
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        perror("container_personality: seccomp");
        return 2;
    }
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    return 127;
}
