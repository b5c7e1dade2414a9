#!/usr/bin/env python3
"""A braille display for BRLTTY's virtual driver: it connects to the driver's socket, says how many cells it
has, writes every line the driver shows ("Visual ...") and its cells' dots ("Braille ...", the cursor as
dots 7 and 8) to a log, and sends the key commands it reads from a FIFO (one command a line, such as
"FwinRt", "Route 3", "PassDots 5").

Usage: vrdisplay.py SOCKET CELLS LOG FIFO"""
import os
import socket
import sys
import threading
import time

socket_path, cells, log_path, fifo_path = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]

connection = socket.socket(socket.AF_UNIX)
for _ in range(100):
    try:
        connection.connect(socket_path)
        break
    except OSError:
        time.sleep(0.1)
else:
    sys.exit("the driver's socket never answered")
connection.sendall(f"cells {cells}\n".encode())


def show():
    """Writes the driver's visual lines and cells to the log, as they come."""
    pending = b""
    with open(log_path, "a", encoding="utf-8") as log:
        while True:
            data = connection.recv(4096)
            if not data:
                return
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                text = line.decode("utf-8", "replace").rstrip("\r")
                if text.startswith(("Visual ", "Braille ")):
                    log.write(text + "\n")
                    log.flush()


threading.Thread(target=show, daemon=True).start()
# Opened for writing too, so that the FIFO never ends between two writers: closing it and opening it again
# for the next would lose what a writer put in meanwhile.
with open(os.open(fifo_path, os.O_RDWR), encoding="utf-8") as commands:
    for command in commands:
        if command.strip() == "exit":
            os._exit(0)
        connection.sendall(command.strip().encode() + b"\n")
