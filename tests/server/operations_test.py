#!/usr/bin/python3
"""The server in operation, run as the operator runs it: metrics on the operator's own
address scraped before and after a known load (parsed by prometheus_client's parser) move by
exactly the requests made; health and readiness; the dashboard rendered by headless Chromium
with its plots and no console error (screenshot kept under the build folder); SIGHUP reopens
a rotated log file; SIGTERM while lookups are in flight answers every one of them, writes
every lookup's statistics and exits 0.

usage: operations_test.py SERVER_BINARY CHROMIUM OUTPUT_DIR"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from prometheus_client.parser import text_string_to_metric_families

SERVER, CHROMIUM, OUTPUT = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def check(condition, what):
    if not condition:
        if what not in failures:
            print("FAILED: " + what, flush=True)
        failures.append(what)


def lookup_body(sections):
    """The program's multipart lookup: each section's sig2 given; MD5("hello") is a
    demonstration entry's sig2, every other section matches nothing."""
    text = "[General]\r\n\r\ntime=12\r\n\r\nos=6.1\r\n\r\nlangid=en-us\r\n\r\nrefer=ops\r\n\r\nnum=%d\r\n\r\ntraces=0\r\n\r\n" % len(sections)
    for n, sig2 in enumerate(sections, 1):
        text += "\r\n[%d]\r\nsig1=\r\nsig2=%s\r\nsig3=\r\nsig8=%s\r\npath=C:\\x%d.dll\r\n" % (n, sig2, SIG8, n)
    text += "\r\n"
    return (b"--123123123123\r\nContent-Disposition: form-data; name=\"SignaturesFile\"; "
            b"filename=\"Signatures.txt\"\r\nContent-Type: text/plain\r\n\r\n\xff\xfe" +
            text.encode("utf-16-le") + b"\r\n--123123123123--\r\n")


HIT = "5d41402abc4b2a76b9719d911017c592"
MISS = "0123456789abcdef0123456789abcdef"
SIG8 = "0123456789abcdef0123456789abcdef01234567"  # known to no entry


def lookup_request(body, close=False):
    return (b"POST /nimora/lookup/ HTTP/1.1\r\nHost: localhost\r\nContent-Type: multipart/form-data; "
            b"boundary=123123123123\r\nContent-Length: " + str(len(body)).encode() +
            (b"\r\nConnection: close" if close else b"") + b"\r\n\r\n" + body)


def read_reply(sock):
    """(status, body) of one reply framed by Content-Length; None when the connection ends
    before a whole reply; ("partial", bytes) when it ends inside one."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return ("partial", data) if data else None
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    length = int(re.search(rb"\r\nContent-Length: (\d+)", head).group(1))
    while len(rest) < length:
        chunk = sock.recv(65536)
        if not chunk:
            return ("partial", data)
        rest += chunk
    return (int(head.split(b" ")[1]), rest[:length])


def exchange(port, request):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(request)
        return read_reply(s)


def get(port, path):
    return exchange(port, b"GET " + path.encode() + b" HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n")


def scrape(port):
    status, body = get(port, "/metrics")
    assert status == 200, status
    samples = {}
    for family in text_string_to_metric_families(body.decode("utf-8")):
        for s in family.samples:
            samples[(s.name, tuple(sorted(s.labels.items())))] = s.value
    return samples


def value(samples, name, **labels):
    return samples.get((name, tuple(sorted(labels.items()))), 0.0)


def store_address(directory, kind):
    """The --db of a new, empty store: a SQLite file, or a new database in the test cluster."""
    if kind == "sqlite":
        return os.path.join(directory, "s.db")
    admin = open(os.environ["VORUNDA_TEST_POSTGRES"]).read().strip()
    name = "ops_%d_%s" % (os.getpid(), os.path.basename(directory).replace("-", "_").lower())
    subprocess.run(["psql", "-q", admin, "-c", "CREATE DATABASE " + name], check=True)
    created.append((admin, name))
    return admin[:admin.rfind("/") + 1] + name


created = []


def start(directory, *extra):
    log = os.path.join(directory, "server.log")
    proc = subprocess.Popen([SERVER, "serve", "--db", DB[directory], "--port", "0",
                             "--log", log, *extra], stdout=subprocess.PIPE, text=True)
    ports = {}
    while "listening" not in ports:
        line = proc.stdout.readline()
        assert line, "the server did not start"
        kind, where = line.split(" on ")
        ports[kind] = int(where.strip().rsplit(":", 1)[1])
    return proc, ports, log


def metrics_and_health(directory):
    proc, ports, log = start(directory, "--operations-address", "127.0.0.1", "--operations-port", "0")
    serving, ops = ports["listening"], ports["operations"]
    try:
        before = scrape(ops)
        made = {("version", 200): 0, ("lookup", 200): 0, ("redirect", 302): 0, ("other", 404): 0,
                ("lookup", 400): 0}
        for _ in range(7):
            made[("version", 200)] += exchange(serving, b"GET /nimora/version/ HTTP/1.1\r\nHost: x\r\n\r\n")[0] == 200
        for i in range(5):
            reply = exchange(serving, lookup_request(lookup_body([HIT, MISS, MISS])))
            made[("lookup", 200)] += reply[0] == 200
            check(b"found=Trojan.Win32.Demoloader" in reply[1], "lookup %d finds the demonstration entry" % i)
        for _ in range(3):
            made[("redirect", 302)] += get(serving, "/redirect?t=help&l=en-us")[0] == 302
        # The operator's routes are not on the serving address when they have their own.
        for path in ("/nope", "/metrics"):
            made[("other", 404)] += get(serving, path)[0] == 404
        made[("lookup", 400)] += exchange(serving, lookup_request(b"x" * 10))[0] in (400, 415)
        after = scrape(ops)
        for (route, status), count in made.items():
            moved = value(after, "vorunda_requests_total", route=route, status=str(status)) - \
                value(before, "vorunda_requests_total", route=route, status=str(status))
            check(moved == count and count > 0, "requests %s %d moved by %s, made %d" % (route, status, moved, count))
        # The first scrape is counted, and seen by the second.
        check(value(after, "vorunda_requests_total", route="metrics", status="200") -
              value(before, "vorunda_requests_total", route="metrics", status="200") == 1, "one scrape counted")
        check(value(after, "vorunda_lookups_total") - value(before, "vorunda_lookups_total") == 5, "lookups +5")
        check(value(after, "vorunda_lookup_sections_total") - value(before, "vorunda_lookup_sections_total") == 15,
              "sections +15")
        check(value(after, "vorunda_lookup_matches_total") - value(before, "vorunda_lookup_matches_total") == 5,
              "matches +5")
        # Every lookup whose body was read is timed, the malformed one too.
        check(value(after, "vorunda_lookup_duration_seconds_count") -
              value(before, "vorunda_lookup_duration_seconds_count") == 6, "latency histogram +6")
        check(value(after, "vorunda_sections_per_lookup_bucket", le="1") == 0 and
              value(after, "vorunda_sections_per_lookup_bucket", le="10") - value(before, "vorunda_sections_per_lookup_bucket", le="10") == 5, "sections histogram buckets")
        check(value(after, "vorunda_store_errors_total") == 0, "no store errors")
        check(value(after, "vorunda_resident_memory_bytes") > 1 << 20, "resident memory reported")
        check(value(after, "vorunda_connections_open") >= 1, "the scrape's own connection is open")
        check(("vorunda_statistics_queue_length", ()) in after and ("vorunda_statistics_dropped_total", ()) in after,
              "statistics queue gauges present")
        check(get(ops, "/healthz") == (200, b"serving\n"), "healthz")
        check(get(ops, "/readyz") == (200, b"ready\r\n"), "readyz")
        check(get(ops, "/nimora/version/")[0] == 404, "the operator's address serves only the operator's routes")

        # The dashboard in headless Chromium: the page, its plots, no console error.
        profile = tempfile.mkdtemp(prefix="vorunda-chromium-")
        shot = os.path.join(OUTPUT, "dashboard.png")
        url = "http://127.0.0.1:%d/stats/" % ops
        flags = [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0"]
        dom = subprocess.run(flags + ["--dump-dom", url], capture_output=True, text=True, timeout=120)
        check(dom.stdout.count("<rect class=\"bar\"") == 48 + 30, "the two plots have 78 bars: %d" %
              dom.stdout.count("<rect class=\"bar\""))
        check("Trojan.Win32.Demoloader</td><td>5</td>" in dom.stdout, "top detections list the entry found 5 times")
        check(re.search(r"CONSOLE|Uncaught|Refused to", dom.stderr) is None,
              "no console error: " + "\n".join(l for l in dom.stderr.splitlines() if "CONSOLE" in l))
        if os.path.exists(shot):
            os.remove(shot)
        subprocess.run(flags + ["--window-size=800,900", "--screenshot=" + shot, url], capture_output=True, timeout=120)
        check(os.path.getsize(shot) > 10000 if os.path.exists(shot) else False, "screenshot " + shot)
        shutil.rmtree(profile, ignore_errors=True)

        # SIGHUP after a rotation: the lines go to a new file at the path.
        os.rename(log, log + ".1")
        proc.send_signal(signal.SIGHUP)
        for _ in range(100):
            if os.path.exists(log) and "log file reopened" in open(log).read():
                break
            time.sleep(0.05)
        check(os.path.exists(log) and "log file reopened" in open(log).read(), "SIGHUP reopened the log")
        check(proc.poll() is None, "SIGHUP does not stop the server")
    finally:
        proc.send_signal(signal.SIGTERM)
        check(proc.wait(timeout=30) == 0, "exit code 0 after SIGTERM")


def stop_under_load(directory):
    """Lookups in flight when SIGTERM comes: four whose body is half sent, finished after
    the signal, and four clients in a loop; every request the server began answers whole,
    and every lookup answered is in the statistics written by the stopped server."""
    proc, ports, _ = start(directory, "--drain-timeout", "5000")
    port = ports["listening"]
    # Without an address of their own, the operator's routes answer beside the program's.
    check(value(scrape(port), "vorunda_requests_total", route="metrics", status="200") == 0, "metrics on the serving address")
    check(get(port, "/healthz") == (200, b"serving\n") and get(port, "/readyz")[0] == 200, "health on the serving address")
    answered = [0]
    lock = threading.Lock()
    stop = threading.Event()
    stopping = threading.Event()
    after_signal = [0]
    body = lookup_body([HIT] + [MISS] * 50)

    def loop():
        # Lookups one after another; a connection the server ends (after 1,000 requests, or
        # between two requests once it stops) is opened again until the server refuses.
        sock = None
        while not stop.is_set():
            try:
                if sock is None:
                    sock = socket.create_connection(("127.0.0.1", port), timeout=10)
                sock.sendall(lookup_request(body))
                reply = read_reply(sock)
            except OSError:
                reply = None
            if reply is None:
                # Closed while waiting for the next request: that one was not in flight.
                if sock is not None:
                    sock.close()
                sock = None
                if stopping.is_set():
                    break
                continue
            check(reply[0] == 200, "a looping lookup was answered whole: %r" % (reply[0],))
            with lock:
                answered[0] += reply[0] == 200
                if stopping.is_set():
                    after_signal[0] += 1
        if sock is not None:
            sock.close()

    halves = []
    for _ in range(4):
        s = socket.create_connection(("127.0.0.1", port), timeout=10)
        request = lookup_request(body)
        s.sendall(request[:len(request) // 2])
        halves.append((s, request[len(request) // 2:]))
    workers = [threading.Thread(target=loop) for _ in range(4)]
    for w in workers:
        w.start()
    # The load runs once every loop has had lookups answered (ten seconds at most).
    deadline = time.time() + 10
    while time.time() < deadline:
        with lock:
            if answered[0] >= 2 * len(workers):
                break
        time.sleep(0.05)
    with lock:
        before_signal = answered[0]
    check(before_signal > 0 and all(w.is_alive() for w in workers), "the load runs when SIGTERM comes")
    stopping.set()
    proc.send_signal(signal.SIGTERM)
    # New connections are no longer accepted once the server has taken the signal (five
    # seconds at most).
    deadline = time.time() + 5
    while True:
        try:
            refused = exchange(port, b"GET /nimora/version/ HTTP/1.1\r\nHost: x\r\n\r\n") is None
        except OSError:
            refused = True
        if refused or time.time() > deadline:
            break
        time.sleep(0.05)
    check(refused, "no new connection accepted within 5 s of SIGTERM")
    for s, rest in halves:
        s.sendall(rest)
        reply = read_reply(s)
        check(reply is not None and reply[0] == 200, "a lookup in flight at SIGTERM was answered: %r" % (reply,))
        answered[0] += reply is not None and reply[0] == 200
        s.close()
    stop.set()
    for w in workers:
        w.join()
    code = proc.wait(timeout=30)
    check(code == 0, "exit code 0 after SIGTERM, got %s" % code)
    stats = subprocess.run([SERVER, "stats", "--db", DB[directory]], capture_output=True,
                           text=True).stdout
    recorded = int(re.search(r"^lookups\t(\d+)$", stats, re.M).group(1))
    check(recorded == answered[0] and answered[0] > 4,
          "statistics of every lookup answered: %d recorded, %d answered" % (recorded, answered[0]))
    print("lookups answered: %d (of them %d by the loops after SIGTERM), recorded: %d" %
          (answered[0], after_signal[0], recorded))


DB = {}


def main():
    os.makedirs(OUTPUT, exist_ok=True)
    # Both stores when the test cluster is there (ctest's fixture starts it).
    kinds = ["sqlite"] + (["postgres"] if os.environ.get("VORUNDA_TEST_POSTGRES") else [])
    try:
        for kind in kinds:
            print("store: " + kind, flush=True)
            for scenario in (metrics_and_health, stop_under_load):
                with tempfile.TemporaryDirectory(prefix="vorunda-ops-") as d:
                    DB[d] = store_address(d, kind)
                    scenario(d)
    finally:
        for admin, name in created:
            subprocess.run(["psql", "-q", admin, "-c", "DROP DATABASE IF EXISTS %s WITH (FORCE)" % name])
    if failures:
        print("%d checks failed" % len(failures))
        sys.exit(1)
    print("all checks passed; dashboard screenshot: " + os.path.join(OUTPUT, "dashboard.png"))


main()
