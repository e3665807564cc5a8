#!/usr/bin/env python3
"""Serves the web page's folder over http with the types browsers want (wasm, manifest),
gzip-compressed to browsers that take it (a phone downloads less than half the bytes), and no
caching, so a rebuilt page is what a reload shows. Prints the address(es) to open."""
import argparse
import functools
import gzip
import http.server
import os
import socket
import threading
import subprocess
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
    }

    # path -> (mtime, size, compressed bytes): the page's files are compressed once per build.
    compressed = {}
    compressed_lock = threading.Lock()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path)
        if "gzip" not in self.headers.get("Accept-Encoding", "") or not os.path.isfile(path):
            return super().do_GET()
        stat = os.stat(path)
        with self.compressed_lock:
            kept = self.compressed.get(path)
        if not kept or kept[:2] != (stat.st_mtime, stat.st_size):
            with open(path, "rb") as f:
                kept = (stat.st_mtime, stat.st_size, gzip.compress(f.read(), 6))
            with self.compressed_lock:
                self.compressed[path] = kept
        body = kept[2]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):  # quiet: one line per request is noise here
        pass


def lan_addresses():
    try:
        out = subprocess.run(["hostname", "-I"], capture_output=True, text=True, check=False).stdout
        return [a for a in out.split() if ":" not in a]
    except OSError:
        return []


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--lan", action="store_true", help="serve to the local network too (for a phone)")
    args = parser.parse_args()
    host = "0.0.0.0" if args.lan else "127.0.0.1"
    handler = functools.partial(Handler, directory=args.folder)
    try:
        server = http.server.ThreadingHTTPServer((host, args.port), handler)
    except OSError as error:
        sys.exit(f"web: cannot serve on {host}:{args.port} ({error.strerror}); try --port N")
    port = server.server_address[1]
    print(f"web: the game is at http://127.0.0.1:{port}/", flush=True)
    if args.lan:
        for address in lan_addresses():
            print(f"web: on a phone on the same network: http://{address}:{port}/", flush=True)
    print("web: Ctrl+C stops the server", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
