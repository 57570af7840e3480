#!/usr/bin/env python3
"""A stand-in for the update server's version query, on a free loopback port.

  version_server.py silent          accepts every connection and never answers
  version_server.py answer STAMP    answers every request with the stamp STAMP

Prints the port on the first line of its output, then a line "accepted" for every
connection it accepts, and serves until it is stopped.
"""
import socket
import sys
import threading


def answer(connection, stamp):
    body = stamp.encode("ascii")
    connection.recv(4096)
    connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body))
    connection.close()


def main(argv):
    mode = argv[1]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    held = []  # silent: the connections stay open, unanswered, until the server stops
    while True:
        connection, _ = listener.accept()
        print("accepted", flush=True)
        if mode == "silent":
            held.append(connection)
        else:
            threading.Thread(target=answer, args=(connection, argv[2]), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
