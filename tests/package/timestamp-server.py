#!/usr/bin/env python3
"""An RFC 3161 timestamp server on 127.0.0.1, for the signing test: each POSTed query is
answered by `openssl ts -reply` with the configuration given. Prints its port, then serves
until it is ended, or for SECONDS at most.
Usage: timestamp-server.py OPENSSL_TS_CONFIG SECONDS"""
import http.server
import subprocess
import sys
import time


class TimestampServer(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        Query = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        Reply = subprocess.run(["openssl", "ts", "-reply", "-config", sys.argv[1], "-queryfile", "/dev/stdin"],
                               input=Query, capture_output=True, timeout=20)
        sys.stderr.write(Reply.stderr.decode(errors="replace"))
        self.send_response(200 if Reply.returncode == 0 and Reply.stdout else 500)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(Reply.stdout)))
        self.end_headers()
        self.wfile.write(Reply.stdout)


Server = http.server.HTTPServer(("127.0.0.1", 0), TimestampServer)
Server.timeout = 1
print(Server.server_port, flush=True)
Deadline = time.monotonic() + float(sys.argv[2])
while time.monotonic() < Deadline:
    Server.handle_request()
