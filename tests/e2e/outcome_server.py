#!/usr/bin/env python3
"""A misbehaving update server of the window's outcome tests, on loopback.

  outcome_server.py STAMP MODE EVENTS [NAMES]

Answers the version query ("GET /nimora/version/") with STAMP as the real server does, so
that no update is offered, and every lookup post ("POST /nimora/lookup/") in the way MODE
names:

  complete    200 with an empty body: a whole reply that names nothing
  status503   503 with a short body, then close
  status404   404 with an empty body
  cut_head    half a status head, then close
  cut_body    a head with Content-Length 64, a third of the body, then close
  silent      nothing at all; the connection stays open until the program gives up
  too_large   200 announcing 20 MiB of empty lines, sent until the program stops reading
  many_names  200 naming NAMES distinct malware names, all for signature section 1

Prints the port it listens on, then serves until killed. Each lookup appends to the file
EVENTS one line "posted SECONDS" when the request has been read whole and one line
"answered SECONDS" when the last byte it will send has gone (silent: at once, since it
sends none), SECONDS since 1970, so that a test can time the program from the reply's end.
"""
import socket
import sys
import threading
import time


def read_request(conn):
    """The request's head (bytes) and its body, read by Content-Length; None when cut."""
    data = b""
    while b"\r\n\r\n" not in data:
        piece = conn.recv(65536)
        if not piece:
            return None, None
        data += piece
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        piece = conn.recv(65536)
        if not piece:
            return None, None
        body += piece
    return head, body


def note(events, what):
    with open(events, "a") as f:
        f.write("%s %.3f\n" % (what, time.time()))


def answer_lookup(conn, mode, names, events):
    if mode == "complete":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
    elif mode == "status503":
        conn.sendall(b"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 19\r\n\r\n"
                     b"Service Unavailable")
    elif mode == "status404":
        conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
    elif mode == "cut_head":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Len")
    elif mode == "cut_body":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 64\r\n\r\n[1]\r\nfound=Cut.Of")
    elif mode == "silent":
        # Nothing will be sent: the request was the last byte on the connection. Then wait
        # for the program to close its end (recv returns b"") or for the test to end.
        note(events, "answered")
        conn.settimeout(600)
        try:
            while conn.recv(4096):
                pass
        except OSError:
            pass
    elif mode == "too_large":
        total = 20 * 1024 * 1024
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % total)
        block = b"\r\n" * 32768
        sent = 0
        try:
            while sent < total:
                conn.sendall(block)
                sent += len(block)
        except OSError:
            pass  # the program stopped reading at its limit and closed
    elif mode == "many_names":
        body = b"[1]\r\n" + b"".join(b"found=Fake.Malware.%07d\r\n" % i for i in range(names))
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
    else:
        raise SystemExit("unknown mode " + mode)


def serve(conn, stamp, mode, events, names):
    with conn:
        head, _ = read_request(conn)
        if head is None:
            return
        request_line = head.split(b"\r\n", 1)[0]
        if request_line.startswith(b"GET /nimora/version/"):
            body = stamp.encode()
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
        elif request_line.startswith(b"POST /nimora/lookup/"):
            note(events, "posted")
            answer_lookup(conn, mode, names, events)
            if mode != "silent":
                note(events, "answered")
        else:
            conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def main(argv):
    stamp, mode, events = argv[1], argv[2], argv[3]
    names = int(argv[4]) if len(argv) > 4 else 0
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, stamp, mode, events, names), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
