#!/usr/bin/python3
"""The demo software server: answers api/soft/softList and api/soft/softInfo from a catalogue and
serves the packages under the download path, on 127.0.0.1 only.

It is a Python http.server subclass because the tests and the demo need a real HTTP peer whose
faults are easy to switch (a status 500, a body cut short, an answer that never comes, a redirect,
a missing file) and nothing of it ships with the shell.

usage: demo_server.py --catalogue catalogue.json --files FOLDER [--port N] [--ready-file F]
                      [--faults faults.json] [--log F] [--sign-key KEY.pem]
       demo_server.py --configure Config.xml --port N [--public-key HEX]

--faults names a JSON file read again for every request: {"api": MODE, "<file name>": MODE}.
API modes: status500, notfound, truncated, hang, redirect, redirect_loop, malformed, state500,
datas_object, wrong_types, content=<text> (the body as given). File modes: status500, notfound,
truncated, hang, slow, redirect; for "<file name>.sig" also badsig (a signature of other bytes).
--sign-key signs every package with that Ed25519 key (openssl pkeyutl -rawin): "<package>.sig" is
the raw 64-byte signature of the package's bytes.
--log appends one line per request: the request line's target.
--configure points a program folder's settings at this server ("COMMON\\SERVER") and exits
once it is written (with --port, which must then be given); --public-key also sets "PUBKEY", the
key the shell checks every package's signature with.
"""

import argparse
import http.server
import json
import os
import socketserver
import subprocess
import sys
import threading
import time
import urllib.parse
import xml.etree.ElementTree as ET

BIND = "127.0.0.1"
DOWNLOAD_PATH = "/myweb/"


def sign(key, path, data=None):
    """The raw Ed25519 signature of the file's bytes (or of `data`), made by openssl."""
    command = ["openssl", "pkeyutl", "-sign", "-inkey", key, "-rawin"]
    if data is None:
        command += ["-in", path]
    return subprocess.run(command, input=data, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          check=True).stdout


def configure(path, port, public_key=None):
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    tree = ET.parse(path, parser)
    root = tree.getroot()
    common = root.find("COMMON")
    if common is None:
        common = ET.SubElement(root, "COMMON")
    server = common.find("SERVER")
    if server is None:
        server = ET.SubElement(common, "SERVER")
    server.set("SCHEME", "http")
    server.set("HOST", BIND)
    server.set("PORT", str(port))
    server.set("DOWNLOADPORT", str(port))
    server.set("DOWNLOADPATH", DOWNLOAD_PATH)
    if public_key:
        server.set("PUBKEY", public_key)
    tmp = path + ".tmp"
    tree.write(tmp, encoding="UTF-8", xml_declaration=True)
    os.replace(tmp, path)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TorqwinDemoServer/1.0"

    def log_message(self, fmt, *args):  # quiet; --log records what matters
        pass

    def fault(self, key):
        path = self.server.options.faults
        if not path:
            return ""
        try:
            with open(path, encoding="utf-8") as f:
                return json.load(f).get(key, "")
        except (OSError, ValueError):
            return ""

    def record(self):
        if self.server.options.log:
            with self.server.log_lock, open(self.server.options.log, "a", encoding="utf-8") as f:
                f.write(self.path + "\n")

    def send(self, status, body, content_type="application/json; charset=utf-8", mode=""):
        if mode == "hang":
            time.sleep(3600)
            return
        if mode == "status500":
            status, body = 500, b"server error"
        elif mode == "notfound":
            status, body = 404, b"not found"
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if mode == "truncated":
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if mode == "slow":
            for i in range(0, len(body), 512):
                self.wfile.write(body[i:i + 512])
                self.wfile.flush()
                time.sleep(0.2)
            return
        self.wfile.write(body)

    def redirect(self, target):
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        self.record()
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        if url.path.startswith("/api/"):
            self.answer_api(url, query)
        elif url.path.startswith(DOWNLOAD_PATH):
            self.answer_file(url)
        else:
            self.send(404, b"not found", "text/plain")

    def answer_api(self, url, query):
        mode = self.fault("api")
        if mode == "redirect" and "redirected" not in query:
            self.redirect(self.path + "&redirected=1")
            return
        if mode == "redirect_loop":
            self.redirect(self.path + "&again=1")
            return
        catalogue = self.server.catalogue
        if url.path == "/api/soft/softList":
            datas = catalogue.get("lists", {}).get(query.get("iType", [""])[0], [])
        elif url.path == "/api/soft/softInfo":
            info = catalogue.get("infos", {}).get(query.get("softwareUploadid", [""])[0], {})
            text = info.get(query.get("flag", [""])[0])
            datas = [] if text is None else [{"txtContent": text}]
        else:
            self.send(404, b"not found", "text/plain")
            return
        answer = {"stateCode": "200", "datas": datas}
        if mode == "state500":
            answer["stateCode"] = "500"
        elif mode == "datas_object":
            answer["datas"] = {"0": datas}
        elif mode == "wrong_types":
            answer["datas"] = [{k: [v] if k in ("Version", "txtContent") else 7 if k == "MainPath" else v
                                for k, v in d.items()} for d in datas]
        body = json.dumps(answer, ensure_ascii=False).encode("utf-8")
        if mode == "malformed":
            body = body[:-3]
        elif mode.startswith("content="):
            body = mode[len("content="):].encode("utf-8")
        self.send(200, body, mode=mode if mode in ("status500", "notfound", "truncated", "hang") else "")

    def answer_file(self, url):
        relative = urllib.parse.unquote(url.path[len(DOWNLOAD_PATH):])
        parts = [p for p in relative.split("/") if p]
        if not parts or any(p in (".", "..") for p in parts):
            self.send(404, b"not found", "text/plain")
            return
        mode = self.fault(parts[-1])
        if mode == "redirect" and "redirected" not in url.query:
            self.redirect(url.path + "?redirected=1")
            return
        path = os.path.join(self.server.options.files, *parts)
        key = self.server.options.sign_key
        try:
            if key and path.endswith(".sig") and not os.path.exists(path):
                package = path[:-len(".sig")]
                if not os.path.isfile(package):
                    raise OSError("no package")
                if mode == "badsig":
                    with open(package, "rb") as f:
                        body = sign(key, package, f.read() + b"other bytes")
                    mode = ""
                else:
                    body = sign(key, package)
            else:
                with open(path, "rb") as f:
                    body = f.read()
        except (OSError, subprocess.CalledProcessError):
            self.send(404, b"not found", "text/plain")
            return
        self.send(200, body, "application/octet-stream", mode=mode)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--catalogue")
    parser.add_argument("--files")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--ready-file")
    parser.add_argument("--faults")
    parser.add_argument("--log")
    parser.add_argument("--configure")
    parser.add_argument("--sign-key")
    parser.add_argument("--public-key")
    options = parser.parse_args()
    if options.configure:
        configure(options.configure, options.port, options.public_key)
        return 0
    if not options.catalogue or not options.files:
        parser.error("--catalogue and --files are needed")
    server = Server((BIND, options.port), Handler)
    server.options = options
    server.log_lock = threading.Lock()
    with open(options.catalogue, encoding="utf-8") as f:
        server.catalogue = json.load(f)
    port = server.server_address[1]
    if options.ready_file:
        tmp = options.ready_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("PORT %d\n" % port)
        os.replace(tmp, options.ready_file)
    if not options.ready_file:
        print("Demo software server on http://%s:%d/" % (BIND, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
