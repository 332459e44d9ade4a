"""One timed run of a program, for the benchmarks.

The child is started with posix_spawn (vfork and exec), not fork: a forked
Python child touches its copy of the interpreter before exec, and that work
would be counted as the program's CPU (about 15 ms a run here)."""
import os
import time


def timed_run(argv, cwd):
    """(wall ms, CPU ms of the process and its children, exit status) of one
    run of argv in cwd, its output thrown away."""
    devnull = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, std) for std in (0, 1, 2)]
    here = os.getcwd()
    start = time.perf_counter()
    os.chdir(cwd)
    try:
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    finally:
        os.chdir(here)
        os.close(devnull)
    _, status, usage = os.wait4(pid, 0)
    wall = (time.perf_counter() - start) * 1000.0
    return wall, (usage.ru_utime + usage.ru_stime) * 1000.0, os.waitstatus_to_exitcode(status)
