#!/usr/bin/python3
"""A loopback TCP relay for the end-to-end tests: forwards every connection to the update
server and appends the bytes the client sent to a record file, so a test can compare what
the server received with what the program says it sent.

Usage: record_proxy.py PORT_FILE TARGET_PORT RECORD_FILE
Listens on a free loopback port and writes its number to PORT_FILE; runs until killed.
"""
import socket
import sys
import threading


def pump(source, sink, record, lock):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            if record is not None:
                with lock:
                    with open(record, "ab") as out:
                        out.write(data)
            sink.sendall(data)
    except OSError:
        pass
    finally:
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def main():
    port_file, target_port, record = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    lock = threading.Lock()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    with open(port_file, "w") as out:
        out.write(str(listener.getsockname()[1]))
    while True:
        client, _ = listener.accept()
        server = socket.create_connection(("127.0.0.1", target_port))
        threading.Thread(target=pump, args=(client, server, record, lock), daemon=True).start()
        threading.Thread(target=pump, args=(server, client, None, lock), daemon=True).start()


if __name__ == "__main__":
    main()
