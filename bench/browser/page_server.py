#!/usr/bin/env python3
"""Serves one page of goods issues to both clients in the page-turn comparison.

    page_server.py PAGE.json PORT_FILE

GET /compare.html   the browser's client (compare.html beside this file)
GET /api/...        the page's goods issues as JSON, with the pagination of
                    the page asked for (?page=N), as the real server answers
POST /result        the browser's timings; printed on stdout as "browser <ms>..."

Listens on a free loopback port, which it writes to PORT_FILE. HTTP/1.1 with
keep-alive, so both clients reuse their connection as they would in use.
"""
import json
import os
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

page = json.load(open(sys.argv[1]))
rows_text = json.dumps(page["data"], separators=(",", ":"))
pagination = page["pagination"]
html = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "compare.html"), "rb").read()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, kind, body):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urlparse(self.path)
        if url.path == "/compare.html":
            self.answer(200, "text/html; charset=utf-8", html)
        elif url.path.startswith("/api/"):
            number = int(parse_qs(url.query).get("page", ["1"])[0])
            paging = dict(pagination, current_page=number, next_page=number + 1)
            body = ('{"data":' + rows_text + ',"pagination":' + json.dumps(paging) + "}").encode()
            self.answer(200, "application/json", body)
        else:
            self.answer(404, "text/plain", b"not found")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        timings = json.loads(self.rfile.read(length))
        print("browser " + " ".join(f"{ms:.3f}" for ms in timings), flush=True)
        self.answer(204, "text/plain", b"")


class Server(ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a browser ended between turns drops its connection; that is no fault


server = Server(("127.0.0.1", 0), Handler)
with open(sys.argv[2], "w") as port_file:
    port_file.write(str(server.server_address[1]))
server.serve_forever()
