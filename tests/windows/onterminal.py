#!/usr/bin/env python3
"""Runs a command on a terminal of its own, as a user's console, and once the file TRIGGER is
there types Ctrl+C on it. What the terminal shows goes to LOG; the exit status is the
command's.
    onterminal.py TRIGGER LOG COMMAND [ARGUMENTS...]"""
import fcntl
import os
import subprocess
import sys
import termios
import time

trigger, log_path, command = sys.argv[1], sys.argv[2], sys.argv[3:]
master, slave = os.openpty()


def take_terminal():
    # The terminal's Ctrl+C reaches the processes whose controlling terminal it is.
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, preexec_fn=take_terminal)
os.close(slave)
os.set_blocking(master, False)
typed = False
with open(log_path, "ab") as log:
    while True:
        try:
            data = os.read(master, 65536)
            if data:
                log.write(data)
                log.flush()
                continue
        except BlockingIOError:
            pass
        except OSError:
            # The terminal's last reader is gone.
            pass
        if child.poll() is not None:
            break
        if not typed and os.path.exists(trigger):
            os.write(master, b"\x03")
            typed = True
        time.sleep(0.1)
sys.exit(child.returncode)
