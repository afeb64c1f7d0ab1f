#!/usr/bin/env python3
"""An https server whose certificate no trusted authority signed is refused by the request layer,
reached directly and through an http redirect, while the same layer fetches the plain page; the
refusal carries the failure kind of an untrusted certificate, whatever TLS library libcurl uses.

Makes a self-signed certificate for localhost (openssl), serves https and http on 127.0.0.1 and
runs fetch_page (through the emulator given, Wine for the Windows build), whose exit status and
line tell what became of each fetch; the https server counts the connections that reach it, so
a refusal is seen to come from the certificate, not from a connection that never stood. Every
wait is bounded. Usage: untrusted_tls_test.py [--emulator PROGRAM] FETCH_PAGE
"""
import http.server
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading


# What the failure kind CertificateNotTrusted tells the user.
UNTRUSTED_TEXT = "服务器证书不受信任"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


class Plain(http.server.BaseHTTPRequestHandler):
    https_port = 0

    def do_GET(self):
        if self.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", f"https://localhost:{Plain.https_port}/page")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = b"plain page"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


class TlsServer(http.server.HTTPServer):
    """Counts each connection, then tries the handshake; a client that refuses it ends there."""

    def __init__(self, context):
        super().__init__(("127.0.0.1", 0), Plain)
        self.context = context
        self.connections = 0

    def get_request(self):
        connection, address = self.socket.accept()
        self.connections += 1
        connection.settimeout(10)
        return self.context.wrap_socket(connection, server_side=True), address

    def handle_error(self, request, client_address):
        pass  # the client's refused handshake


def serve(server):
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    return server


def fetch(command, url):
    try:
        done = subprocess.run(command + [url], capture_output=True, encoding="utf-8",
                              errors="replace", timeout=60)
    except subprocess.TimeoutExpired:
        fail(f"{url}: fetch_page did not end within 60 s")
    line = done.stdout.strip()
    print(f"{url}: exit {done.returncode}, {line}")
    return done.returncode, line


def main():
    arguments = sys.argv[1:]
    command = []
    if len(arguments) == 3 and arguments[0] == "--emulator":
        command = [arguments[1]]
        arguments = arguments[2:]
    if len(arguments) != 1:
        sys.exit(__doc__)
    command.append(arguments[0])

    with tempfile.TemporaryDirectory() as folder:
        key, certificate = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-keyout", key, "-out", certificate, "-subj", "/CN=localhost",
                        "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
                       check=True, capture_output=True, timeout=60)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        tls = serve(TlsServer(context))
        Plain.https_port = tls.server_address[1]
        plain = serve(http.server.HTTPServer(("127.0.0.1", 0), Plain))
        plain_url = f"http://127.0.0.1:{plain.server_address[1]}"

        # The server is a sound TLS server for a client that trusts its certificate.
        client = ssl.create_default_context(cafile=certificate)
        raw = socket.create_connection(("127.0.0.1", Plain.https_port), timeout=10)
        with client.wrap_socket(raw, server_hostname="localhost") as connection:
            connection.sendall(b"GET /page HTTP/1.0\r\nHost: localhost\r\n\r\n")
            answer = b""
            while chunk := connection.recv(4096):
                answer += chunk
            if b"plain page" not in answer:
                fail("the https server does not serve its page to a client that trusts it")
        before = tls.connections

        status, line = fetch(command, plain_url + "/page")
        if status != 0 or line != "fetched 10 bytes":
            fail("the plain page was not fetched")
        for url in (f"https://localhost:{Plain.https_port}/page", plain_url + "/redirect"):
            seen = tls.connections
            status, line = fetch(command, url)
            if status != 1 or not line.startswith("refused: "):
                fail(f"{url}: the untrusted certificate was not refused")
            # The kind the run hands on for it, from this build's libcurl and its TLS library.
            if not line.startswith(f"refused: {UNTRUSTED_TEXT}: "):
                fail(f"{url}: refused, but not as an untrusted certificate")
            if tls.connections == seen:
                fail(f"{url}: no connection reached the https server")
        if tls.connections < before + 2:
            fail("the https server saw fewer connections than fetches")
    print("PASS")


if __name__ == "__main__":
    main()
