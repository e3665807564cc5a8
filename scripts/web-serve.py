#!/usr/bin/env python3
"""Serves the web page's folder over http with the types browsers want (wasm, manifest) and
no caching, so a rebuilt page is what a reload shows. Prints the address(es) to open."""
import argparse
import functools
import http.server
import socket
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

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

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
