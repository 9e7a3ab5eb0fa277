#!/usr/bin/python3
"""The feedback server of the demo and the tests: an FTP server on 127.0.0.1 (pyftpdlib).

  demo_ftp_server.py --root DIR --user NAME --password TEXT [--port N] [--ready-file FILE]
                     [--read-only] [--silent]
  demo_ftp_server.py --configure Config.xml --port N --user NAME --password TEXT

Writes "PORT <n>" to the ready file once it listens. --read-only refuses uploads and new
folders; --silent accepts connections and never answers (a server that hangs).
--configure points a program folder's feedback settings ("COMMON\\FEEDBACK") at this server and
exits; the settings file keeps its permission bits.
"""
import argparse
import os
import socket
import sys


def write_ready(path, port):
    if not path:
        print("PORT %d" % port, flush=True)
        return
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write("PORT %d\n" % port)
    os.replace(tmp, path)


def configure(path, port, user, password):
    import xml.etree.ElementTree as ET

    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    tree = ET.parse(path, parser)
    root = tree.getroot()
    common = root.find("COMMON")
    if common is None:
        common = ET.SubElement(root, "COMMON")
    feedback = common.find("FEEDBACK")
    if feedback is None:
        feedback = ET.SubElement(common, "FEEDBACK")
    feedback.set("HOST", "127.0.0.1")
    feedback.set("PORT", str(port))
    feedback.set("USER", user)
    feedback.set("PASSWORD", password)
    feedback.set("FTPS", "0")
    mode = os.stat(path).st_mode & 0o7777
    tmp = path + ".tmp"
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    os.close(fd)
    os.chmod(tmp, mode)
    tree.write(tmp, encoding="UTF-8", xml_declaration=True)
    os.replace(tmp, path)


def run_silent(args):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(16)
    write_ready(args.ready_file, listener.getsockname()[1])
    held = []
    while True:
        conn, _ = listener.accept()
        held.append(conn)  # kept open, never answered


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default="")
    parser.add_argument("--configure", default="")
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--ready-file", default="")
    parser.add_argument("--read-only", action="store_true")
    parser.add_argument("--silent", action="store_true")
    args = parser.parse_args()
    if args.configure:
        configure(args.configure, args.port, args.user, args.password)
        return
    if not args.root:
        parser.error("--root is needed")
    if args.silent:
        run_silent(args)
        return

    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging

    logging.basicConfig(level=logging.WARNING)
    os.makedirs(args.root, exist_ok=True)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr" if args.read_only else "elradfmw")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.banner = "Torqwin feedback server ready."
    server = FTPServer(("127.0.0.1", args.port), handler)
    write_ready(args.ready_file, server.socket.getsockname()[1])
    server.serve_forever()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
